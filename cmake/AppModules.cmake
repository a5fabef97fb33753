# Helpers every layer and feature uses to declare its library, its QML module and its tests.
#
# app_add_library(<target> SOURCES ... [LIBS ...])
#   A static layer library that libapp.so takes in whole. LIBS are outside libraries only (Qt,
#   QCoro, SQLite, ...): every layer sees every header under src/, and the layers meet in
#   libapp.so, which is also what the tests link.
#
# app_add_qml_module(<target> URI <dotted.uri> [QML_FILES ...] [SOURCES ...] [RESOURCES ...] [LIBS ...])
#   A static library with the QML module whose URI mirrors its folder; its files are listed
#   explicitly and served under qrc:/qt/qml/<uri path>/. The folders of its SOURCES are on its
#   private include path, for Qt's type registration.
#
# app_add_test(<name> SOURCES ... LABELS ... [LIBS ...] [ENVIRONMENT ...] [TIMEOUT s])
#   A QtTest executable linked against the same libapp.so the program loads, run offscreen. Its
#   .cpp files are run through moc on their own (a .cpp that includes "<name>.moc" gets it).
#
# app_test_path(<test> <NAME> <path>)
#   Defines NAME in the test as <path> relative to the tests' folder in the build, read back with
#   testPath(NAME) (tests/support/test_paths.h): an absolute folder in a compile flag would make
#   every clone compile the test anew.

set_property(GLOBAL PROPERTY APP_LAYER_TARGETS "")
set_property(GLOBAL PROPERTY APP_QML_PLUGINS "")
set_property(GLOBAL PROPERTY APP_QML_BACKING_TARGETS "")

function(app_add_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src" "${PROJECT_BINARY_DIR}/generated")
  target_link_libraries(${target} PUBLIC ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY APP_LAYER_TARGETS ${target})
endfunction()

function(app_add_qml_module target)
  cmake_parse_arguments(ARG "" "URI" "QML_FILES;SOURCES;RESOURCES;LIBS" ${ARGN})
  qt_add_library(${target} STATIC)
  qt_add_qml_module(${target}
    URI ${ARG_URI}
    VERSION 1.0
    RESOURCE_PREFIX /qt/qml
    QML_FILES ${ARG_QML_FILES}
    SOURCES ${ARG_SOURCES}
    RESOURCES ${ARG_RESOURCES}
  )
  # Byte code only: the C++ qmlcachegen writes for bindings differs from run to run, so no clone
  # could take it from ccache; the byte code is the same every time.
  set_target_properties(${target} PROPERTIES QT_QMLCACHEGEN_ARGUMENTS "--only-bytecode")
  target_include_directories(${target} PUBLIC
    "${PROJECT_SOURCE_DIR}/src" "${PROJECT_BINARY_DIR}/generated" "${CMAKE_CURRENT_SOURCE_DIR}")
  # Qt's generated type registration includes the QML types' headers by their bare names.
  set(source_dirs "")
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(source_path "${source}" ABSOLUTE)
    get_filename_component(source_dir "${source_path}" DIRECTORY)
    list(APPEND source_dirs "${source_dir}")
  endforeach()
  list(REMOVE_DUPLICATES source_dirs)
  if(source_dirs)
    target_include_directories(${target} PRIVATE ${source_dirs})
  endif()
  target_link_libraries(${target} PUBLIC Qt6::Quick Qt6::Qml ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY APP_QML_BACKING_TARGETS ${target})
  string(REPLACE "." "_" plugin_class "${ARG_URI}")
  set_property(GLOBAL APPEND PROPERTY APP_QML_PLUGINS "${target}plugin|${plugin_class}Plugin")
endfunction()

function(app_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LABELS;LIBS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE app test_support Qt6::Test ${ARG_LIBS})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  # A test's one meta-object comes from its .cpp alone: moc without include paths takes a tenth of
  # a second where AUTOMOC reads some 900 headers per test, and nothing is left to compile apart.
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  set(moc_dir "${CMAKE_CURRENT_BINARY_DIR}/${name}_moc")
  foreach(source IN LISTS ARG_SOURCES)
    if(source MATCHES "\\.cpp$")
      get_filename_component(stem "${source}" NAME_WE)
      get_filename_component(source_path "${source}" ABSOLUTE)
      add_custom_command(OUTPUT "${moc_dir}/${stem}.moc"
        COMMAND Qt6::moc --no-notes "${source_path}" -o "${moc_dir}/${stem}.moc"
        DEPENDS "${source_path}" VERBATIM)
      target_sources(${name} PRIVATE "${moc_dir}/${stem}.moc")
    endif()
  endforeach()
  target_include_directories(${name} PRIVATE "${moc_dir}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/tests")
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES
    LABELS "${ARG_LABELS}"
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_CONTROLS_STYLE=Material;${ARG_ENVIRONMENT}")
endfunction()

# app_layer(<name> [PATHS ...] DEPENDS ...)
#   Declares the layer the calling folder holds (or the PATHS under it) and the layers it may
#   include from: core, models, features.<feature>, shared, app, host or cloud. The layers test
#   reads the declarations from layers.txt in the build folder and holds every include of the
#   tree to them and them to the order core <- models <- features <- app <- host, cloud beside core.
set_property(GLOBAL PROPERTY APP_LAYERS "")

function(app_layer name)
  cmake_parse_arguments(ARG "" "" "PATHS;DEPENDS" ${ARGN})
  if(NOT ARG_PATHS)
    set(ARG_PATHS ".")
  endif()
  set(paths "")
  foreach(path IN LISTS ARG_PATHS)
    get_filename_component(absolute "${path}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}" "${absolute}")
    list(APPEND paths "${relative}")
  endforeach()
  list(JOIN paths "," paths_text)
  list(JOIN ARG_DEPENDS "," depends_text)
  set_property(GLOBAL APPEND PROPERTY APP_LAYERS "${name}|${paths_text}|${depends_text}")
endfunction()

function(app_write_layers)
  get_property(layers GLOBAL PROPERTY APP_LAYERS)
  set(text "")
  foreach(layer IN LISTS layers)
    string(REPLACE "|" "\t" line "${layer}")
    string(REPLACE "," ";" line "${line}")
    string(APPEND text "${line}\n")
  endforeach()
  file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/layers.txt" CONTENT "${text}")
endfunction()

function(app_test_path test name path)
  file(RELATIVE_PATH relative "${PROJECT_BINARY_DIR}/tests" "${path}")
  target_compile_definitions(${test} PRIVATE ${name}="${relative}")
endfunction()

# app_unity_build(<folder> ...)
#   Compiles the libraries under the folders a few source files at a time: parsing the Qt and
#   QCoro headers is most of every compile here, and a batch parses them once. A batch includes
#   its files by paths relative to itself, so a clone elsewhere still hits the shared cache (CMake's
#   own unity build writes absolute paths). APP_UNITY_BATCH=1 compiles every file alone, which
#   is how to check that each file includes what it uses.
set(APP_UNITY_BATCH 8 CACHE STRING "Source files compiled together per library (1: each alone)")

function(_app_unity_target target)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY)$")
    return()
  endif()
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  get_target_property(sources ${target} SOURCES)
  # The QML files' byte code goes apart from the C++, so an edit to one does not rebuild the other.
  set(cpp_sources "")
  set(qml_sources "")
  foreach(source IN LISTS sources)
    if(source MATCHES "^\\$<")
      continue()
    endif()
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${source_dir}")
    get_source_file_property(skip "${path}" TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    if(skip)
      continue()
    endif()
    if(path MATCHES "/\\.rcc/qmlcache/.*_(qml|js|mjs)\\.cpp$" AND NOT path MATCHES "_qmlcache_loader\\.cpp$")
      list(APPEND qml_sources "${path}")
    elseif(path MATCHES "\\.cpp$")
      string(FIND "${path}" "${PROJECT_BINARY_DIR}/" in_build)
      if(NOT in_build EQUAL 0)
        list(APPEND cpp_sources "${path}")
      endif()
    endif()
  endforeach()
  set(unity_dir "${binary_dir}/${target}_unity")
  foreach(kind cpp qml)
    list(LENGTH ${kind}_sources count)
    if(count LESS 2)
      continue()
    endif()
    set(batch "")
    set(batch_text "")
    set(index 0)
    set(batch_number 0)
    foreach(path IN LISTS ${kind}_sources)
      file(RELATIVE_PATH relative "${unity_dir}" "${path}")
      string(APPEND batch_text "#include \"${relative}\"\n")
      list(APPEND batch "${path}")
      math(EXPR index "${index} + 1")
      list(LENGTH batch batch_length)
      if(batch_length EQUAL APP_UNITY_BATCH OR index EQUAL count)
        set(unity_file "${unity_dir}/${kind}_${batch_number}.cpp")
        file(CONFIGURE OUTPUT "${unity_file}" CONTENT "${batch_text}" @ONLY)
        set_source_files_properties(${batch} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
        # g++ takes the included files for headers and warns of every coroutine frame that
        # holds a type of their anonymous namespaces, which is sound within one translation unit.
        set_source_files_properties("${unity_file}" TARGET_DIRECTORY ${target} PROPERTIES
          SKIP_AUTOGEN ON COMPILE_OPTIONS -Wno-subobject-linkage)
        target_sources(${target} PRIVATE "${unity_file}")
        set(batch "")
        set(batch_text "")
        math(EXPR batch_number "${batch_number} + 1")
      endif()
    endforeach()
  endforeach()
endfunction()

function(app_unity_build)
  if(APP_UNITY_BATCH LESS 2)
    return()
  endif()
  foreach(folder IN LISTS ARGN)
    get_property(targets DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      _app_unity_target(${target})
    endforeach()
    get_property(subfolders DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
    if(subfolders)
      app_unity_build(${subfolders})
    endif()
  endforeach()
endfunction()
