# Run by cmake --install: writes the desktop entry for the prefix being installed to. Given
# QOR_DESKTOP_TEMPLATE, QOR_DESKTOP_NAME and QOR_INSTALL_APP_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/QorDesktopExec.cmake)
qor_desktop_exec(exec "${CMAKE_INSTALL_PREFIX}/${QOR_INSTALL_APP_DIR}/qor")
get_filename_component(staging "${QOR_DESKTOP_TEMPLATE}" DIRECTORY)
set(staged "${staging}/install/${QOR_DESKTOP_NAME}")
qor_desktop_entry("${QOR_DESKTOP_TEMPLATE}" "${staged}" "${exec}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${QOR_DESKTOP_DIR}" TYPE FILE FILES "${staged}")
