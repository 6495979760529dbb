# Keeps the folders on their floors: a file under src/ includes headers of its own folder, of
# folders on its own floor, or of floors below; never of a floor above. The floors are the ones
# docs/ARCHITECTURE.md draws. Run as a test:
#   cmake -DSOURCE_DIR=<top of the tree> -P cmake/CheckFloors.cmake
# discmenu and the simulator are programs of their own: they include only themselves (and the
# developers' window grabber in app/ may use the simulator's meter model).

cmake_minimum_required(VERSION 3.25)

set(floors
    "core print icons"
    "link"
    "live"
    "files session"
    "tables control"
    "graphs recording logger"
    "spectrum report fleet phasor"
    "app cli")
set(islands discmenu sim)

if(NOT SOURCE_DIR)
    get_filename_component(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

# The floor of every folder.
set(level 0)
foreach(floor IN LISTS floors)
    string(REPLACE " " ";" folders "${floor}")
    foreach(folder IN LISTS folders)
        set(floor_of_${folder} ${level})
    endforeach()
    math(EXPR level "${level} + 1")
endforeach()

# Every header of ours and the folder it lives in.
file(GLOB_RECURSE headers RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/sim/*.h")
foreach(header IN LISTS headers)
    get_filename_component(name "${header}" NAME)
    string(REGEX REPLACE "^src/([^/]+)/.*" "\\1" folder "${header}")
    if(header MATCHES "^sim/")
        set(folder sim)
    endif()
    string(MAKE_C_IDENTIFIER "${name}" key)
    set(home_of_${key} ${folder})
endforeach()

set(faults "")
file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp"
     "${SOURCE_DIR}/sim/*.h" "${SOURCE_DIR}/sim/*.cpp")
foreach(source IN LISTS sources)
    if(source MATCHES "^sim/")
        set(folder sim)
    else()
        string(REGEX REPLACE "^src/([^/]+)/.*" "\\1" folder "${source}")
    endif()
    if(NOT DEFINED floor_of_${folder} AND NOT folder IN_LIST islands)
        list(APPEND faults "${source}: the folder ${folder} has no floor in cmake/CheckFloors.cmake")
        continue()
    endif()
    file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
        get_filename_component(name "${included}" NAME)
        string(MAKE_C_IDENTIFIER "${name}" key)
        if(NOT DEFINED home_of_${key})
            continue() # a generated header (moc) or one of another project
        endif()
        set(home ${home_of_${key}})
        if(home STREQUAL folder)
            continue()
        endif()
        if(folder IN_LIST islands OR home IN_LIST islands)
            if(NOT (folder STREQUAL "app" AND home STREQUAL "sim"))
                list(APPEND faults "${source} includes ${included} of ${home}: ${folder} and ${home} share no code")
            endif()
            continue()
        endif()
        if(floor_of_${home} GREATER floor_of_${folder})
            list(APPEND faults
                 "${source} includes ${included} of ${home}, a floor above ${folder}")
        endif()
    endforeach()
endforeach()

if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "Includes that climb a floor:\n  ${text}")
endif()
list(LENGTH sources count)
message(STATUS "floors: ${count} files, no include climbs a floor")
