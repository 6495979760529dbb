# The pages of the main window: normal page with its wiring diagrams, THD, harmonic and energy.
add_library(tw_live_ui STATIC
    ${CMAKE_CURRENT_LIST_DIR}/PageStyle.h ${CMAKE_CURRENT_LIST_DIR}/PageStyle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NoTypingFilter.h ${CMAKE_CURRENT_LIST_DIR}/NoTypingFilter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WiringDiagram.h ${CMAKE_CURRENT_LIST_DIR}/WiringDiagram.cpp
    ${CMAKE_CURRENT_LIST_DIR}/NormalPic.h ${CMAKE_CURRENT_LIST_DIR}/NormalPic.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EnergyPic.h ${CMAKE_CURRENT_LIST_DIR}/EnergyPic.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ThdPic.h ${CMAKE_CURRENT_LIST_DIR}/ThdPic.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HarmonicPic.h ${CMAKE_CURRENT_LIST_DIR}/HarmonicPic.cpp
)
target_include_directories(tw_live_ui PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(tw_live_ui PUBLIC tw_live Qt6::Widgets PRIVATE tw_warnings)
