# The fuzz targets of the core's parsers, built by scripts/fuzz: qorcore itself is compiled with
# ASan, UBSan (any report halts) and libFuzzer's coverage, and each target links it.
option(QOR_FUZZ_CORE "Build the fuzz targets of the core's parsers" OFF)
if(QOR_FUZZ_CORE)
  set(CMAKE_AUTORCC ON)
  find_package(Qt6 6.4 REQUIRED COMPONENTS Network Multimedia Concurrent)
  pkg_check_modules(SOUNDTOUCH REQUIRED IMPORTED_TARGET soundtouch)
  pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
  pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
  pkg_check_modules(ZXING REQUIRED IMPORTED_TARGET zxing)

  set(qor_fuzz_flags -g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined
      -fno-sanitize-recover=undefined)
  add_library(qor_settings INTERFACE)
  target_compile_definitions(qor_settings INTERFACE QT_NO_CAST_FROM_ASCII QT_NO_URL_CAST_FROM_STRING
    QT_NO_CAST_TO_ASCII QT_DISABLE_DEPRECATED_UP_TO=0x060400 QT_NO_KEYWORDS)
  target_compile_options(qor_settings INTERFACE ${qor_fuzz_flags} -fsanitize=fuzzer-no-link)
  target_link_options(qor_settings INTERFACE -fsanitize=address,undefined)
  add_subdirectory(${core} ${CMAKE_BINARY_DIR}/qorcore)

  foreach(target lesson replies mp3 image storedname)
    add_executable(fuzz-${target} fuzz_${target}.cpp)
    target_link_libraries(fuzz-${target} PRIVATE qorcore)
    target_link_options(fuzz-${target} PRIVATE -fsanitize=fuzzer)
  endforeach()

  # Seeds from the sample content, the test fixtures and the tests' GIF writer.
  add_executable(fuzz-core-seeds make_core_seeds.cpp ${CMAKE_CURRENT_SOURCE_DIR}/../tests/movie/gifwriter.cpp)
  target_include_directories(fuzz-core-seeds PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../tests/movie)
  target_link_libraries(fuzz-core-seeds PRIVATE qorcore)
endif()
