# Headers are included by their path from the source root ("core/Measurement.h"), yet no folder
# is an include path: each library exposes its own headers through a folder of links in the
# build tree, include/<library>/<folder>/<Name>.h, added as its PUBLIC include path. A file sees
# the headers of the libraries its target links and of no other, so an include of a layer that
# the target does not link is a missing file.

# torvik_header_links(ROOT AS): makes ROOT/AS/ hold a link to each header of the calling folder
# (subfolders excluded) and nothing else.
function(torvik_header_links root as)
  set(dir ${root}/${as})
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  file(MAKE_DIRECTORY ${dir})
  file(GLOB stale LIST_DIRECTORIES true ${dir}/*)
  foreach(header ${headers})
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${dir}/${name} SYMBOLIC)
    list(REMOVE_ITEM stale ${dir}/${name})
  endforeach()
  if(stale)
    file(REMOVE ${stale})
  endif()
endfunction()

# torvik_headers(TARGET [AS PATH]): the headers of the calling folder, to TARGET and to what links
# it, as "PATH/Name.h"; PATH is the folder's path from the source root unless given.
function(torvik_headers target)
  cmake_parse_arguments(H "" "AS" "" ${ARGN})
  if(NOT H_AS)
    file(RELATIVE_PATH H_AS ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  torvik_header_links(${root} ${H_AS})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL INTERFACE_LIBRARY)
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# torvik_library(NAME [PUBLIC lib...] [PRIVATE lib...] [EXCLUDE file...] [AS PATH]): a static
# library of every source in the calling folder (subfolders excluded), its headers included as
# "PATH/Name.h" (torvik_headers). A library is PUBLIC when the headers of NAME include its
# headers or NAME's interface uses its types, PRIVATE when only NAME's sources do.
function(torvik_library name)
  cmake_parse_arguments(L "" "AS" "PUBLIC;PRIVATE;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  foreach(ex ${L_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  list(FILTER sources INCLUDE REGEX "\\.(cpp|qrc)$")
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${sources} ${headers})
  target_link_libraries(${name} PUBLIC ${L_PUBLIC} PRIVATE ${L_PRIVATE})
  if(L_AS)
    torvik_headers(${name} AS ${L_AS})
  else()
    torvik_headers(${name})
  endif()

  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  get_property(floor GLOBAL PROPERTY TORVIK_FLOOR_OF_${folder})
  if(NOT "${floor}" STREQUAL "")
    set_target_properties(${name} PROPERTIES TORVIK_FLOOR ${floor})
    set_property(GLOBAL APPEND PROPERTY TORVIK_LAYERS ${name})
  endif()
endfunction()

# torvik_floor(FOLDER...): adds the folders as the next floor up. Folders on one floor are peers.
function(torvik_floor)
  get_property(floor GLOBAL PROPERTY TORVIK_FLOOR_COUNT)
  if(NOT floor)
    set(floor 0)
  endif()
  foreach(folder ${ARGN})
    set_property(GLOBAL PROPERTY TORVIK_FLOOR_OF_${folder} ${floor})
    add_subdirectory(${folder})
  endforeach()
  math(EXPR floor "${floor} + 1")
  set_property(GLOBAL PROPERTY TORVIK_FLOOR_COUNT ${floor})
endfunction()

# torvik_check_floors(): fails the configuration when a layer's library links a library of its
# own floor or of one above, or one of the project's libraries that is no layer (the tests' fakes,
# the installer, the simulator): with the links as they are, no layer can include upwards or
# sideways, nor anything of the tests.
function(torvik_check_floors)
  get_property(layers GLOBAL PROPERTY TORVIK_LAYERS)
  foreach(layer ${layers})
    get_target_property(floor ${layer} TORVIK_FLOOR)
    get_target_property(links ${layer} LINK_LIBRARIES)
    foreach(lib ${links})
      if(NOT TARGET ${lib})
        continue()
      endif()
      get_target_property(imported ${lib} IMPORTED)
      get_target_property(libFloor ${lib} TORVIK_FLOOR)
      if(imported)
        continue()
      elseif(libFloor STREQUAL "libFloor-NOTFOUND")
        set(why "which is no layer")
      elseif(libFloor EQUAL floor)
        set(why "its peer")
      elseif(libFloor GREATER floor)
        set(why "a layer above it")
      else()
        continue()
      endif()
      message(FATAL_ERROR "${layer} links ${lib}, ${why}: a layer links only layers on the floors "
                          "below its own (torvik_floor in ${CMAKE_SOURCE_DIR}/CMakeLists.txt)")
    endforeach()
  endforeach()
endfunction()

# torvik_tests(LIBS lib... [POSIX test...] [WINDOWS test...]): one test program per test_*.cpp in
# the calling folder; the POSIX ones (pseudo-terminals, links, file modes, users) are not built
# for Windows, the WINDOWS ones (the console's events) are built for nothing else.
# The folder's own headers (its rigs) are included by their path from the source root.
function(torvik_tests)
  cmake_parse_arguments(T "" "" "LIBS;POSIX;WINDOWS" ${ARGN})
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" rig ${folder})
  set(rig ${CMAKE_BINARY_DIR}/include/${rig})
  torvik_header_links(${rig} ${folder})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  foreach(src ${sources})
    get_filename_component(name ${src} NAME_WE)
    if((WIN32 AND name IN_LIST T_POSIX) OR (NOT WIN32 AND name IN_LIST T_WINDOWS))
      continue()
    endif()
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE ${T_LIBS} testsupport Qt6::Test)
    target_include_directories(${name} PRIVATE ${rig})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TORVIK_BIN_DIR=${CMAKE_BINARY_DIR}/bin"
      TIMEOUT 240)
  endforeach()
endfunction()
