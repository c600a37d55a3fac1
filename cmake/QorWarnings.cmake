# Common compile settings for every target of the project.
add_library(qor_settings INTERFACE)
target_compile_options(qor_settings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
  -Wcast-align -Woverloaded-virtual -Wno-missing-field-initializers)
if(QOR_WERROR)
  target_compile_options(qor_settings INTERFACE -Werror)
endif()
target_compile_definitions(qor_settings INTERFACE QT_NO_CAST_FROM_ASCII QT_NO_URL_CAST_FROM_STRING
  QT_NO_CAST_TO_ASCII QT_DISABLE_DEPRECATED_UP_TO=0x060400 QT_NO_KEYWORDS
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
if(QOR_SANITIZE)
  target_compile_options(qor_settings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(qor_settings INTERFACE -fsanitize=address,undefined)
endif()
