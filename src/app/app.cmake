# The main window and the dialogs of the running program.
add_library(tw_app STATIC
    ${CMAKE_CURRENT_LIST_DIR}/Panel.h ${CMAKE_CURRENT_LIST_DIR}/Panel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IntervalPanels.h ${CMAKE_CURRENT_LIST_DIR}/IntervalPanels.cpp
    ${CMAKE_CURRENT_LIST_DIR}/QtUiServices.h ${CMAKE_CURRENT_LIST_DIR}/QtUiServices.cpp
)
target_include_directories(tw_app PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(tw_app PUBLIC tw_session tw_live_ui tw_link_ui Qt6::Widgets
    Qt6::PrintSupport PRIVATE tw_warnings)

add_executable(tarnwell ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(tarnwell PRIVATE tw_app tw_warnings)

# Renders the windows into PNG files for a look at the artwork: tarnwell_grab <folder>.
add_executable(tarnwell_grab ${CMAKE_CURRENT_LIST_DIR}/GrabTool.cpp)
target_link_libraries(tarnwell_grab PRIVATE tw_app tw_warnings)
