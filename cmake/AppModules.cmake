# Helpers every layer and feature uses to declare its library, its QML module and its tests.
#
# app_add_library(<target> [METATYPES] SOURCES ... [LIBS ...])
#   A static layer library that libapp.so takes in whole. LIBS are outside libraries only (Qt,
#   QCoro, SQLite, ...): every layer sees every header under src/, and the layers meet in
#   libapp.so, which is also what the tests link. METATYPES: a QML module declares some of its
#   QObject types (QML_FOREIGN) and names it in its FOREIGN.
#
# app_add_qml_module(<target> URI <dotted.uri> [QML_FILES ...] [SOURCES ...] [RESOURCES ...]
#                    [QML_DEPENDS <uri> ...] [FOREIGN <library> ...] [LIBS ...])
#   A static library with the QML module whose URI mirrors its folder; its files are listed
#   explicitly and served under qrc:/qt/qml/<uri path>/. QML_DEPENDS are the modules its files
#   import and whose C++ types its own name (QtQuick always), which the tools load with it.
#   FOREIGN are the METATYPES libraries whose types it declares. The folders of its SOURCES are
#   on its private include path, for Qt's type registration.
#
# app_add_feature([DEPENDS <feature> ...] [QML_FILES ...] [SOURCES ...] [RESOURCES ...] [LIBS ...])
#   The feature of the calling folder, src/features/<name>: one library, app_features_<name>,
#   holding its C++ and its QML module features.<name>, files listed relative to the folder (a
#   screen's file is served at qrc:/qt/qml/features/<name>/screens/<Screen>.qml). DEPENDS names
#   the other features it uses by their folder names: its layer, features.<name>, depends on core,
#   domain, models and those, and its QML module on theirs and on the core modules. The folder
#   holds <name>_module.h with its FeatureModule, <Name>Module, which the application makes
#   (app_write_feature_modules).
#
# app_add_test(<name> SOURCES ... LABELS ... [LIBS ...] [ENVIRONMENT ...] [TIMEOUT s] [ALONE]
#              [REGISTRATIONS NAME <name> LABELS ... [ENVIRONMENT ...] [TIMEOUT s] ...])
#   A QtTest test linked against the same libapp.so the program loads, run offscreen. Its .cpp
#   files are run through moc on their own (a .cpp that includes "<name>.moc" gets it). The tests
#   of one folder share one executable, tests_<folder>, compiled APP_TEST_BATCH sources at a time:
#   the Qt test headers are most of a test's compile. ctest runs `tests_<folder> <name>`, one test
#   per process, under the test's own name, labels, timeout and environment; `--target <name>`
#   builds its folder's executable, which links every LIBS of the folder. A test with its own
#   main, more than one .cpp, or that must not load what a neighbour links, is an executable of
#   its own (ALONE; say why beside it). File-local names must be unique per folder.
#   REGISTRATIONS, last, runs the same test again under other names, each
#   `NAME <name> LABELS ... [ENVIRONMENT ...] [TIMEOUT s]`: the run's own labels, its environment
#   added to the test's, and the test's timeout unless it names one.
#
# app_test_path(<test> <NAME> <path>)
#   Defines NAME in the test as <path> relative to the tests' folder in the build, read back with
#   testPath(NAME) (tests/support/test_paths.h): an absolute folder in a compile flag would make
#   every clone compile the test anew.

set_property(GLOBAL PROPERTY APP_LAYER_TARGETS "")
set_property(GLOBAL PROPERTY APP_QML_PLUGINS "")
set_property(GLOBAL PROPERTY APP_QML_BACKING_TARGETS "")

function(app_add_library target)
  cmake_parse_arguments(ARG "METATYPES" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  if(ARG_METATYPES)
    qt_extract_metatypes(${target})
  endif()
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src" "${PROJECT_BINARY_DIR}/generated")
  target_link_libraries(${target} PUBLIC ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY APP_LAYER_TARGETS ${target})
endfunction()

function(app_add_qml_module target)
  cmake_parse_arguments(ARG "" "URI" "QML_FILES;SOURCES;RESOURCES;QML_DEPENDS;FOREIGN;LIBS" ${ARGN})
  # Every module's C++ speaks Qt Quick's value types (color, date, font), which QtQuick declares.
  set(dependencies QtQuick ${ARG_QML_DEPENDS})
  list(REMOVE_DUPLICATES dependencies)
  qt_add_library(${target} STATIC)
  qt_add_qml_module(${target}
    URI ${ARG_URI}
    VERSION 1.0
    RESOURCE_PREFIX /qt/qml
    QML_FILES ${ARG_QML_FILES}
    SOURCES ${ARG_SOURCES}
    RESOURCES ${ARG_RESOURCES}
    DEPENDENCIES ${dependencies}
  )
  # Byte code only: the C++ qmlcachegen writes for bindings differs from run to run, so no clone
  # could take it from ccache; the byte code is the same every time.
  set_target_properties(${target} PROPERTIES QT_QMLCACHEGEN_ARGUMENTS "--only-bytecode"
    APP_QML_DEPENDS "${dependencies}" APP_QML_FOREIGN "${ARG_FOREIGN}")
  set_property(GLOBAL PROPERTY APP_QML_TARGET_${ARG_URI} ${target})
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

# app_write_feature_modules(<output>)
#   Writes FeatureModules::make() into <output>: one module a feature, `<Name>Module` from
#   features/<name>/<name>_module.h (the folder's name in UpperCamelCase), in the order
#   src/features/CMakeLists.txt adds the folders, which is the order they provide their services.
function(app_write_feature_modules output)
  get_property(features GLOBAL PROPERTY APP_FEATURES)
  set(includes "")
  set(makes "")
  foreach(feature IN LISTS features)
    string(REPLACE "_" ";" words "${feature}")
    set(class "")
    foreach(word IN LISTS words)
      string(SUBSTRING "${word}" 0 1 first)
      string(SUBSTRING "${word}" 1 -1 rest)
      string(TOUPPER "${first}" first)
      string(APPEND class "${first}${rest}")
    endforeach()
    string(APPEND includes "#include \"features/${feature}/${feature}_module.h\"\n")
    string(APPEND makes "    modules.push_back(std::make_unique<${class}Module>());\n")
  endforeach()
  string(CONCAT text
    "// Generated by app_write_feature_modules from the folders src/features/CMakeLists.txt adds.\n"
    "#include \"app/feature_modules.h\"\n\n${includes}\n"
    "std::vector<std::unique_ptr<FeatureModule>> FeatureModules::make()\n{\n"
    "    std::vector<std::unique_ptr<FeatureModule>> modules;\n${makes}    return modules;\n}\n")
  file(CONFIGURE OUTPUT "${output}" CONTENT "${text}" @ONLY)
endfunction()

# app_qml_type_dependencies()
#   Once every module is declared: each QML module's type registration reads the C++ types of
#   the modules it depends on, directly or through another, so a view-model's base, or a property
#   of a type another module declares, is named in its qmltypes and the QML tools resolve it. The
#   layers never link each other, so Qt does not find these on its own.
function(app_qml_type_dependencies)
  get_property(targets GLOBAL PROPERTY APP_QML_BACKING_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(foreign ${target} APP_QML_FOREIGN)
    foreach(library IN LISTS foreign)
      get_target_property(metatypes ${library} INTERFACE_QT_META_TYPES_BUILD_FILE)
      if(NOT metatypes)
        message(FATAL_ERROR "${target}: FOREIGN ${library} is no app_add_library(... METATYPES ...)")
      endif()
      target_sources(${target} PRIVATE "${metatypes}")
    endforeach()
    get_target_property(pending ${target} APP_QML_DEPENDS)
    set(seen "")
    while(pending)
      list(POP_FRONT pending uri)
      get_property(dependency GLOBAL PROPERTY APP_QML_TARGET_${uri})
      if(NOT dependency OR dependency IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${dependency})
      get_target_property(metatypes ${dependency} INTERFACE_QT_META_TYPES_BUILD_FILE)
      target_sources(${target} PRIVATE "${metatypes}")
      get_target_property(further ${dependency} APP_QML_DEPENDS)
      list(APPEND pending ${further})
    endwhile()
  endforeach()
endfunction()

set_property(GLOBAL PROPERTY APP_FEATURES "")

function(app_add_feature)
  cmake_parse_arguments(ARG "" "" "DEPENDS;QML_FILES;SOURCES;RESOURCES;LIBS" ${ARGN})
  get_filename_component(parent "${CMAKE_CURRENT_SOURCE_DIR}" DIRECTORY)
  if(NOT parent STREQUAL "${PROJECT_SOURCE_DIR}/src/features")
    message(FATAL_ERROR "app_add_feature: ${CMAKE_CURRENT_SOURCE_DIR} is no folder of src/features")
  endif()
  get_filename_component(name "${CMAKE_CURRENT_SOURCE_DIR}" NAME)
  set(layer_depends core domain models)
  set(qml_depends core.design core.widgets)
  foreach(feature IN LISTS ARG_DEPENDS)
    list(APPEND layer_depends features.${feature})
    list(APPEND qml_depends features.${feature})
  endforeach()
  app_layer(features.${name} DEPENDS ${layer_depends})
  app_add_qml_module(app_features_${name}
    URI features.${name}
    QML_FILES ${ARG_QML_FILES}
    SOURCES ${ARG_SOURCES}
    RESOURCES ${ARG_RESOURCES}
    QML_DEPENDS ${qml_depends}
    LIBS ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY APP_FEATURES ${name})
endfunction()

set(APP_TEST_BATCH 8 CACHE STRING "Test sources compiled together per folder (1: every test an executable alone)")

# The moc step of a test source; its output lands in moc_dir, which the compile includes from.
function(_app_test_moc target moc_dir)
  foreach(source IN LISTS ARGN)
    if(source MATCHES "\\.cpp$")
      get_filename_component(stem "${source}" NAME_WE)
      get_filename_component(source_path "${source}" ABSOLUTE)
      add_custom_command(OUTPUT "${moc_dir}/${stem}.moc"
        COMMAND Qt6::moc --no-notes "${source_path}" -o "${moc_dir}/${stem}.moc"
        DEPENDS "${source_path}" VERBATIM)
      target_sources(${target} PRIVATE "${moc_dir}/${stem}.moc")
    endif()
  endforeach()
  target_include_directories(${target} PRIVATE "${moc_dir}")
endfunction()

function(_app_test_target target)
  target_link_libraries(${target} PRIVATE app test_support Qt6::Test ${ARGN})
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  # A test's one meta-object comes from its .cpp alone: moc without include paths takes a tenth of
  # a second where AUTOMOC reads some 900 headers per test, and nothing is left to compile apart.
  set_target_properties(${target} PROPERTIES AUTOMOC OFF RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/tests")
endfunction()

function(app_add_test name)
  # What follows REGISTRATIONS repeats LABELS, ENVIRONMENT and TIMEOUT, so it is parsed apart.
  set(arguments ${ARGN})
  set(registrations "")
  list(FIND arguments REGISTRATIONS registrations_at)
  if(NOT registrations_at EQUAL -1)
    math(EXPR registrations_from "${registrations_at} + 1")
    list(SUBLIST arguments ${registrations_from} -1 registrations)
    list(SUBLIST arguments 0 ${registrations_at} arguments)
    if(NOT registrations)
      message(FATAL_ERROR "${name}: REGISTRATIONS names no run")
    endif()
  endif()
  cmake_parse_arguments(ARG "ALONE" "TIMEOUT" "SOURCES;LABELS;LIBS;ENVIRONMENT" ${arguments})
  set(cpp_sources ${ARG_SOURCES})
  list(FILTER cpp_sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH cpp_sources cpp_count)
  if(ARG_ALONE OR APP_TEST_BATCH LESS 2 OR NOT cpp_count EQUAL 1)
    add_executable(${name} ${ARG_SOURCES})
    _app_test_target(${name} ${ARG_LIBS})
    _app_test_moc(${name} "${CMAKE_CURRENT_BINARY_DIR}/${name}_moc" ${ARG_SOURCES})
    set(command ${name})
  else()
    file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}")
    string(REGEX REPLACE "[^A-Za-z0-9_]" "_" group "tests_${folder}")
    get_filename_component(source_path "${cpp_sources}" ABSOLUTE)
    set_property(GLOBAL PROPERTY APP_TEST_${name}_SOURCE "${source_path}")
    set_property(GLOBAL PROPERTY APP_TEST_${name}_DEFINES "")
    get_property(tests DIRECTORY PROPERTY APP_GROUPED_TESTS)
    if(NOT tests)
      set_property(DIRECTORY PROPERTY APP_TEST_GROUP ${group})
      cmake_language(DEFER CALL _app_test_group)
    endif()
    set_property(DIRECTORY APPEND PROPERTY APP_GROUPED_TESTS ${name})
    set_property(DIRECTORY APPEND PROPERTY APP_GROUPED_LIBS ${ARG_LIBS})
    # The test's name stays a target: building it builds its folder's executable, and what the
    # test depends on (add_dependencies) is built with it.
    add_custom_target(${name})
    add_dependencies(${name} ${group})
    set(command ${group} ${name})
  endif()
  add_test(NAME ${name} COMMAND ${command})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # Under the sanitizers every allocation takes its whole stack (the slow unwinder the leak
  # suppressions need): the same test runs a few times slower. A test's own waits for steps that
  # do finish take the same factor from support/wait_scale.h.
  if(SANITIZE)
    math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 3")
  endif()
  set(environment QT_QPA_PLATFORM=offscreen QT_QUICK_CONTROLS_STYLE=Material ${ARG_ENVIRONMENT})
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${environment}")
  _app_test_registrations(${name} "${command}" "${environment}" ${ARG_TIMEOUT} ${registrations})
endfunction()

# Each NAME of a test's REGISTRATIONS: the test's command again, under that name.
function(_app_test_registrations test command environment timeout)
  set(rest ${ARGN})
  while(rest)
    list(POP_FRONT rest keyword run)
    if(NOT keyword STREQUAL "NAME" OR NOT run)
      message(FATAL_ERROR "${test}: each of REGISTRATIONS starts with NAME <name>")
    endif()
    list(FIND rest NAME next)
    if(next EQUAL -1)
      set(own ${rest})
      set(rest "")
    else()
      list(SUBLIST rest 0 ${next} own)
      list(SUBLIST rest ${next} -1 rest)
    endif()
    cmake_parse_arguments(RUN "" "TIMEOUT" "LABELS;ENVIRONMENT" ${own})
    if(RUN_UNPARSED_ARGUMENTS OR NOT RUN_LABELS)
      message(FATAL_ERROR "${run}: a registration takes LABELS ... [ENVIRONMENT ...] [TIMEOUT s]")
    endif()
    if(NOT RUN_TIMEOUT)
      set(RUN_TIMEOUT ${timeout})
    endif()
    add_test(NAME ${run} COMMAND ${command})
    set(run_environment ${environment} ${RUN_ENVIRONMENT})
    set_tests_properties(${run} PROPERTIES LABELS "${RUN_LABELS}" TIMEOUT ${RUN_TIMEOUT} ENVIRONMENT "${run_environment}")
  endwhile()
endfunction()

# Called at the end of a folder: its grouped tests become one executable of batch files, each of
# which includes the prologue, then each test's source between its own name and definitions.
function(_app_test_group)
  get_property(group DIRECTORY PROPERTY APP_TEST_GROUP)
  get_property(tests DIRECTORY PROPERTY APP_GROUPED_TESTS)
  get_property(libs DIRECTORY PROPERTY APP_GROUPED_LIBS)
  list(REMOVE_DUPLICATES libs)
  set(batch_dir "${CMAKE_CURRENT_BINARY_DIR}/${group}_batches")
  set(moc_dir "${CMAKE_CURRENT_BINARY_DIR}/${group}_moc")
  add_executable(${group} $<TARGET_OBJECTS:test_group_main>)
  _app_test_target(${group} ${libs})
  target_include_directories(${group} PRIVATE "${moc_dir}")
  list(LENGTH tests count)
  set(batch_text "")
  set(batch_length 0)
  set(batch_number 0)
  set(index 0)
  set(stems "")
  foreach(test IN LISTS tests)
    get_property(source GLOBAL PROPERTY APP_TEST_${test}_SOURCE)
    get_property(defines GLOBAL PROPERTY APP_TEST_${test}_DEFINES)
    get_filename_component(stem "${source}" NAME_WE)
    if(stem IN_LIST stems)
      message(FATAL_ERROR "${test}: another test in ${CMAKE_CURRENT_SOURCE_DIR} has a source named ${stem}.cpp")
    endif()
    list(APPEND stems ${stem})
    _app_test_moc(${group} "${moc_dir}" "${source}")
    file(RELATIVE_PATH relative "${batch_dir}" "${source}")
    string(APPEND batch_text "\n#define APP_TEST_NAME \"${test}\"\n#define APP_TEST_ENTRY ${test}_entry\n"
      "#define APP_TEST_REGISTRATION ${test}_registration\n")
    set(undefines "")
    foreach(define IN LISTS defines)
      string(REGEX MATCH "^[^=]*" define_name "${define}")
      string(LENGTH "${define_name}=" prefix)
      string(SUBSTRING "${define}" ${prefix} -1 define_value)
      string(APPEND batch_text "#define ${define_name} \"${define_value}\"\n")
      string(APPEND undefines "#undef ${define_name}\n")
    endforeach()
    string(APPEND batch_text "#include \"${relative}\"\n${undefines}"
      "#undef APP_TEST_REGISTRATION\n#undef APP_TEST_ENTRY\n#undef APP_TEST_NAME\n")
    math(EXPR index "${index} + 1")
    math(EXPR batch_length "${batch_length} + 1")
    if(batch_length EQUAL APP_TEST_BATCH OR index EQUAL count)
      set(batch_file "${batch_dir}/tests_${batch_number}.cpp")
      file(CONFIGURE OUTPUT "${batch_file}"
        CONTENT "#include \"support/test_group_prologue.h\"\n${batch_text}" @ONLY)
      # g++ takes the included files for headers and warns of every coroutine frame that holds a
      # type of their anonymous namespaces, which is sound within one translation unit.
      set_source_files_properties("${batch_file}" PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
      target_sources(${group} PRIVATE "${batch_file}")
      set(batch_text "")
      set(batch_length 0)
      math(EXPR batch_number "${batch_number} + 1")
    endif()
  endforeach()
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

# app_write_qml_lint()
#   Writes qml_lint.txt in the build folder for the QML lint test: the qmllint program, the
#   import folders, then one QML module a line (URI, its source folder, its resource files and
#   its QML files, tab-separated, lists separated by '|'), as Qt's own lint targets name them.
function(app_write_qml_lint)
  get_property(targets GLOBAL PROPERTY APP_QML_BACKING_TARGETS)
  set(text "qmllint\t$<TARGET_FILE:Qt6::qmllint>\nimports\t${PROJECT_BINARY_DIR}/src|${QT6_INSTALL_PREFIX}/${QT6_INSTALL_QML}\n")
  foreach(target IN LISTS targets)
    get_target_property(uri ${target} QT_QML_MODULE_URI)
    get_target_property(source_dir ${target} SOURCE_DIR)
    string(APPEND text "${uri}\t${source_dir}"
      "\t$<JOIN:$<TARGET_PROPERTY:${target},_qt_generated_qrc_files>,|>"
      "\t$<JOIN:$<TARGET_PROPERTY:${target},QT_QML_LINT_FILES>,|>\n")
  endforeach()
  file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/qml_lint.txt" CONTENT "${text}")
endfunction()

function(app_test_path test name path)
  file(RELATIVE_PATH relative "${PROJECT_BINARY_DIR}/tests" "${path}")
  get_property(grouped GLOBAL PROPERTY APP_TEST_${test}_SOURCE SET)
  if(grouped)
    # Defined in the batch around the test's own source alone.
    set_property(GLOBAL APPEND PROPERTY APP_TEST_${test}_DEFINES "${name}=${relative}")
  else()
    target_compile_definitions(${test} PRIVATE ${name}="${relative}")
  endif()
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
