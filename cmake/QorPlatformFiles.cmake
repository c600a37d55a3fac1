# The platform files of one publisher's build, written at configure time from the publisher.json
# of QOR_PUBLISHER_DIR into ${CMAKE_BINARY_DIR}/platform/:
#   android/  AndroidManifest.xml, res/ (colours, launch theme, launch drawable, launcher icons)
#   ios/      Info.plist, qor.entitlements, AppIcon*.png and the launch images Default*.png
#   desktop/  <APP>.desktop and icons/<size>/<APP>.png
# The images come from the publisher's textures (the largest scale of "logo") through ImageMagick.

get_filename_component(qorRoot "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(QOR_PUBLISHER_DIR "${qorRoot}/install/sample" CACHE PATH
  "Installation folder of the publisher this build serves (publisher.json, textures/)")
set(QOR_PLATFORM_DIR ${CMAKE_BINARY_DIR}/platform)
set(QOR_PACKAGING_DIR ${qorRoot}/packaging)

# Lowest systems that Qt 6.4 runs on, and the Android level Qt 6.4 targets.
set(QOR_PKG_ANDROID_MIN_SDK 23)
set(QOR_PKG_ANDROID_TARGET_SDK 31)
set(QOR_PKG_IOS_MIN 14.0)
# The storage question is asked only below API level 20, so the permission stops there.
set(QOR_PKG_STORAGE_MAX_SDK 19)
set(QOR_PKG_CAMERA_TEXT "Kitaptaki karekodları okumak için kameranız kullanılır.")

function(qor_xml_escape out text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "\"" "&quot;" text "${text}")
  string(REPLACE "'" "&apos;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A text value of publisher.json; required ones stop the configure step when missing.
function(qor_publisher_text out json key required)
  string(JSON type ERROR_VARIABLE err TYPE "${json}" ${key})
  if(err OR NOT type STREQUAL "STRING")
    if(required)
      message(FATAL_ERROR "publisher.json in ${QOR_PUBLISHER_DIR}: \"${key}\" must be a text")
    endif()
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  string(JSON value GET "${json}" ${key})
  if(value MATCHES "[\n\r\t]")
    message(FATAL_ERROR "publisher.json: \"${key}\" holds a control character")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# Runs ImageMagick when the target is missing, older than its source or made by other arguments.
function(qor_make_image source target)
  string(MD5 key "${target}")
  set(stamp "${QOR_PLATFORM_DIR}/.stamps/${key}")
  set(command "${source};${ARGN}")
  set(previous "")
  if(EXISTS "${stamp}")
    file(READ "${stamp}" previous)
  endif()
  if(NOT "${source}" IS_NEWER_THAN "${target}" AND previous STREQUAL command)
    return()
  endif()
  get_filename_component(dir "${target}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  execute_process(COMMAND ${QOR_IMAGEMAGICK} "${source}" ${ARGN} -depth 8 -strip "PNG32:${target}"
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "ImageMagick could not write ${target}: ${err}")
  endif()
  file(WRITE "${stamp}" "${command}")
endfunction()

set(publisherFile "${QOR_PUBLISHER_DIR}/publisher.json")
if(NOT EXISTS "${publisherFile}")
  message(FATAL_ERROR "No publisher.json in QOR_PUBLISHER_DIR (${QOR_PUBLISHER_DIR})")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${publisherFile}")
file(READ "${publisherFile}" publisherJson)
file(READ "${qorRoot}/src/core/config/defaults.json" defaultsJson)

qor_publisher_text(QOR_PKG_APP "${publisherJson}" APP TRUE)
qor_publisher_text(QOR_PKG_LABEL "${publisherJson}" PUBLISHER TRUE)
qor_publisher_text(shareprefix "${publisherJson}" SHARE_PREFIX TRUE)
qor_publisher_text(color "${publisherJson}" COLOR TRUE)
qor_publisher_text(QOR_PKG_SHARE_HOST "${publisherJson}" SHARE_HOST FALSE)
qor_publisher_text(QOR_PKG_VERSION "${publisherJson}" VERSION FALSE)
qor_publisher_text(QOR_PKG_COMMENT "${publisherJson}" NAME FALSE)
if(QOR_PKG_SHARE_HOST STREQUAL "")
  string(JSON QOR_PKG_SHARE_HOST GET "${defaultsJson}" SHARE_HOST)
endif()
if(QOR_PKG_VERSION STREQUAL "")
  set(QOR_PKG_VERSION ${PROJECT_VERSION})
endif()
if(QOR_PKG_COMMENT STREQUAL "")
  set(QOR_PKG_COMMENT "${QOR_PKG_LABEL}")
endif()

# One id for an Android package and an iOS bundle: dotted segments of letters and digits.
if(NOT QOR_PKG_APP MATCHES "^[A-Za-z][A-Za-z0-9]*(\\.[A-Za-z][A-Za-z0-9]*)+$")
  message(FATAL_ERROR "publisher.json: APP \"${QOR_PKG_APP}\" is no package id (a.b.c of letters and digits)")
endif()
if(NOT QOR_PKG_SHARE_HOST MATCHES "^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$")
  message(FATAL_ERROR "publisher.json: SHARE_HOST \"${QOR_PKG_SHARE_HOST}\" is no host name")
endif()
if(NOT shareprefix MATCHES "^[A-Za-z0-9._~-]+$")
  message(FATAL_ERROR "publisher.json: SHARE_PREFIX \"${shareprefix}\" cannot stand in a link path")
endif()
if(NOT QOR_PKG_VERSION MATCHES "^([0-9]+)\\.([0-9]+)(\\.([0-9]+))?$")
  message(FATAL_ERROR "publisher.json: VERSION \"${QOR_PKG_VERSION}\" is not of the form 1.2.3")
endif()
set(patch "${CMAKE_MATCH_4}")
if(patch STREQUAL "")
  set(patch 0)
endif()
math(EXPR QOR_PKG_VERSION_CODE "${CMAKE_MATCH_1} * 10000 + ${CMAKE_MATCH_2} * 100 + ${patch}")

# The colour as the app reads it: "0x" and hexadecimal digits (the last eight count) or decimal.
string(STRIP "${color}" color)
if(color MATCHES "^0[xX]([0-9A-Fa-f]+)$")
  string(REGEX REPLACE "^0+([0-9A-Fa-f])" "\\1" digits "${CMAKE_MATCH_1}")
  string(LENGTH "${digits}" n)
  if(n GREATER 8)
    math(EXPR from "${n} - 8")
    string(SUBSTRING "${digits}" ${from} 8 digits)
  endif()
  if(digits STREQUAL "")
    set(digits 0)
  endif()
  set(colorValue "0x${digits}")
elseif(color MATCHES "^[0-9]+$")
  set(colorValue "${color}")
else()
  message(FATAL_ERROR "publisher.json: COLOR \"${color}\" is no number")
endif()
math(EXPR rgb "(${colorValue} & 0xFFFFFF) | 0x1000000" OUTPUT_FORMAT HEXADECIMAL)
string(SUBSTRING "${rgb}" 3 6 rgb)
string(TOUPPER "${rgb}" rgb)
set(QOR_PKG_COLOR_HEX "#${rgb}")
set(QOR_PKG_COLOR_ANDROID "#FF${rgb}")

# The share page's path, and the scheme by which it hands a link to the app.
set(QOR_PKG_SHARE_PATH "/${shareprefix}plumora/share.php")
string(TOLOWER "${QOR_PKG_APP}" QOR_PKG_SCHEME)

foreach(v APP LABEL VERSION SHARE_HOST SHARE_PATH SCHEME CAMERA_TEXT)
  qor_xml_escape(QOR_PKG_${v}_XML "${QOR_PKG_${v}}")
endforeach()
# Android reads texts in the manifest as resource strings: quotes and backslashes are escaped, and a
# leading @ or ? would name a resource.
string(REPLACE "\\" "\\\\" label "${QOR_PKG_LABEL}")
string(REPLACE "'" "\\'" label "${label}")
string(REPLACE "\"" "\\\"" label "${label}")
string(REGEX REPLACE "^([@?])" "\\\\\\1" label "${label}")
qor_xml_escape(QOR_PKG_LABEL_ANDROID_XML "${label}")

# The logo at the largest scale the publisher ships.
file(GLOB scaleDirs LIST_DIRECTORIES true RELATIVE "${QOR_PUBLISHER_DIR}/textures" "${QOR_PUBLISHER_DIR}/textures/*")
set(bestScale "")
foreach(s ${scaleDirs})
  if(EXISTS "${QOR_PUBLISHER_DIR}/textures/${s}/logo@${s}.png" AND (bestScale STREQUAL "" OR s GREATER bestScale))
    set(bestScale ${s})
  endif()
endforeach()
if(bestScale STREQUAL "")
  message(FATAL_ERROR "No textures/<scale>/logo@<scale>.png in ${QOR_PUBLISHER_DIR}")
endif()
set(logo "${QOR_PUBLISHER_DIR}/textures/${bestScale}/logo@${bestScale}.png")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${logo}")
find_program(QOR_IMAGEMAGICK NAMES convert-im6.q16 magick convert REQUIRED)
# The logo is a round badge above the publisher's name; icons show the badge alone.
execute_process(COMMAND ${QOR_IMAGEMAGICK} "${logo}" -format "%w" info: OUTPUT_VARIABLE logoWidth
  RESULT_VARIABLE rc)
string(STRIP "${logoWidth}" logoWidth)
if(NOT rc EQUAL 0 OR NOT logoWidth MATCHES "^[0-9]+$")
  message(FATAL_ERROR "ImageMagick cannot read ${logo}")
endif()
set(badge -gravity north -crop ${logoWidth}x${logoWidth}+0+0 +repage)

# Android
set(out ${QOR_PLATFORM_DIR}/android)
configure_file(${QOR_PACKAGING_DIR}/android/AndroidManifest.xml.in ${out}/AndroidManifest.xml @ONLY)
configure_file(${QOR_PACKAGING_DIR}/android/res/values/colors.xml.in ${out}/res/values/colors.xml @ONLY)
configure_file(${QOR_PACKAGING_DIR}/android/res/values/styles.xml.in ${out}/res/values/styles.xml @ONLY)
configure_file(${QOR_PACKAGING_DIR}/android/res/drawable/launch.xml.in ${out}/res/drawable/launch.xml @ONLY)
foreach(pair mdpi:48 hdpi:72 xhdpi:96 xxhdpi:144 xxxhdpi:192)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 density)
  list(GET pair 1 px)
  qor_make_image("${logo}" "${out}/res/mipmap-${density}/ic_launcher.png" ${badge}
    -resize ${px}x${px} -background none -gravity center -extent ${px}x${px})
endforeach()
# The launch badge at 96 dp, drawn at xxhdpi (3 px per dp).
qor_make_image("${logo}" "${out}/res/drawable-xxhdpi/launch_logo.png" ${badge} -resize 288x288)

# iOS: icons are opaque; the launch images carry the badge on the publisher colour.
set(out ${QOR_PLATFORM_DIR}/ios)
foreach(pair AppIcon60x60@2x:120 AppIcon60x60@3x:180 AppIcon76x76~ipad:76 AppIcon76x76@2x~ipad:152
             AppIcon83.5x83.5@2x~ipad:167 AppIcon1024:1024)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 name)
  list(GET pair 1 px)
  qor_make_image("${logo}" "${out}/${name}.png" ${badge} -resize ${px}x${px} -background white
    -gravity center -extent ${px}x${px} -alpha remove -alpha off)
endforeach()

# Launch images by screen resolution in pixels, as the app looks them up at start.
set(launchImages
  320x480:Default~iphone.png
  640x960:Default@2x~iphone.png
  640x1136:Default-568h@2x~iphone.png
  750x1334:Default-375w-667h@2x~iphone.png
  1242x2208:Default-414w-736h@3x~iphone.png
  1125x2436:Default-812h@3x~iphone.png
  828x1792:Default-896h@2x~iphone.png
  1242x2688:Default-1242h@3x~iphone.png
  768x1024:Default-Portrait~ipad.png
  1536x2048:Default-Portrait@2x~ipad.png
  1668x2224:Default-Portrait-834w-1112h@2x~ipad.png
  1668x2388:Default-Portrait-834w-1194h@2x~ipad.png
  2048x2732:Default-Portrait-1024w-1366h@2x~ipad.png
  2208x1242:Default-Landscape-414w-736h@3x~iphone.png
  2436x1125:Default-Landscape-812h@3x~iphone.png
  1792x828:Default-Landscape-896h@2x~iphone.png
  2688x1242:Default-Landscape-1242h@3x~iphone.png
  1024x768:Default-Landscape~ipad.png
  2048x1536:Default-Landscape@2x~ipad.png
  2224x1668:Default-Landscape-834w-1112h@2x~ipad.png
  2388x1668:Default-Landscape-834w-1194h@2x~ipad.png
  2732x2048:Default-Landscape-1024w-1366h@2x~ipad.png)
set(plistIphone "")
set(plistIpad "")
set(seen "")
foreach(entry ${launchImages})
  string(REGEX MATCH "^([0-9]+)x([0-9]+):(.*)$" m ${entry})
  set(w ${CMAKE_MATCH_1})
  set(h ${CMAKE_MATCH_2})
  set(file ${CMAKE_MATCH_3})
  set(scale 1)
  if(file MATCHES "@([23])x")
    set(scale ${CMAKE_MATCH_1})
  endif()
  # The badge at a fifth of the shorter side, as the start logo shows.
  if(w LESS h)
    math(EXPR side "${w} / 5")
    set(orientation Portrait)
    math(EXPR pw "${w} / ${scale}")
    math(EXPR ph "${h} / ${scale}")
  else()
    math(EXPR side "${h} / 5")
    set(orientation Landscape)
    math(EXPR pw "${h} / ${scale}")
    math(EXPR ph "${w} / ${scale}")
  endif()
  qor_make_image("${logo}" "${out}/${file}" ${badge} -resize ${side}x${side} -background "${QOR_PKG_COLOR_HEX}"
    -gravity center -extent ${w}x${h} -alpha remove -alpha off)
  # The plist names each image once by its base name, size in points and orientation; the system
  # adds the scale and device suffixes itself.
  string(REGEX REPLACE "(@[23]x)?(~iphone|~ipad)?\\.png$" "" base "${file}")
  set(key "${base}|${pw}|${ph}|${orientation}")
  if(key IN_LIST seen)
    continue()
  endif()
  list(APPEND seen "${key}")
  set(item "\t\t<dict>\n\t\t\t<key>UILaunchImageMinimumOSVersion</key>\n\t\t\t<string>8.0</string>\n")
  string(APPEND item "\t\t\t<key>UILaunchImageName</key>\n\t\t\t<string>${base}</string>\n")
  string(APPEND item "\t\t\t<key>UILaunchImageOrientation</key>\n\t\t\t<string>${orientation}</string>\n")
  string(APPEND item "\t\t\t<key>UILaunchImageSize</key>\n\t\t\t<string>{${pw}, ${ph}}</string>\n\t\t</dict>\n")
  if(file MATCHES "~ipad")
    string(APPEND plistIpad "${item}")
  else()
    string(APPEND plistIphone "${item}")
  endif()
endforeach()
set(QOR_PKG_LAUNCH_IMAGES_PLIST
  "\t<key>UILaunchImages</key>\n\t<array>\n${plistIphone}\t</array>\n\t<key>UILaunchImages~ipad</key>\n\t<array>\n${plistIpad}\t</array>\n")
configure_file(${QOR_PACKAGING_DIR}/ios/Info.plist.in ${out}/Info.plist @ONLY)
configure_file(${QOR_PACKAGING_DIR}/ios/qor.entitlements.in ${out}/qor.entitlements @ONLY)

# Desktop: the entry names the installed executable (see install/CMakeLists.txt). The copy here
# names it under the configured prefix; cmake --install writes it anew for the prefix it installs to.
include(GNUInstallDirs)
set(QOR_INSTALL_APP_DIR "${CMAKE_INSTALL_LIBDIR}/${QOR_PKG_APP}")
include(${CMAKE_CURRENT_LIST_DIR}/QorDesktopExec.cmake)
set(out ${QOR_PLATFORM_DIR}/desktop)
set(QOR_PKG_EXEC "@QOR_INSTALL_EXEC@")
configure_file(${QOR_PACKAGING_DIR}/desktop/qor.desktop.in ${out}/${QOR_PKG_APP}.desktop.in @ONLY)
qor_desktop_exec(exec "${CMAKE_INSTALL_PREFIX}/${QOR_INSTALL_APP_DIR}/qor")
qor_desktop_entry(${out}/${QOR_PKG_APP}.desktop.in ${out}/${QOR_PKG_APP}.desktop "${exec}")
foreach(px 48 64 128 256)
  qor_make_image("${logo}" "${out}/icons/${px}x${px}/${QOR_PKG_APP}.png" ${badge}
    -resize ${px}x${px} -background none -gravity center -extent ${px}x${px})
endforeach()
