# The toolbar of the main window and the navigation between windows.
target_sources(tw_app PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PanelNavigator.h ${CMAKE_CURRENT_LIST_DIR}/PanelNavigator.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PanelToolbarIcons.h ${CMAKE_CURRENT_LIST_DIR}/PanelToolbarIcons.cpp
)
target_link_libraries(tw_app PUBLIC tw_control_ui tw_recording_ui)
