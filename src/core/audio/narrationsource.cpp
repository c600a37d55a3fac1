/*
 * Defines the virtual destructor, so that owners can delete a source through this interface.
 */
#include "narrationsource.h"

NarrationSource::~NarrationSource() = default;
