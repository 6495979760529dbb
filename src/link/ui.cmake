# The port scan (pure) and the port window (tw_link_ui).
target_sources(tw_link PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ScanPorts.h
                               ${CMAKE_CURRENT_LIST_DIR}/ScanPorts.cpp)
add_library(tw_link_ui STATIC ${CMAKE_CURRENT_LIST_DIR}/PortFrm.h ${CMAKE_CURRENT_LIST_DIR}/PortFrm.cpp)
target_include_directories(tw_link_ui PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(tw_link_ui PUBLIC tw_link tw_session Qt6::Widgets PRIVATE tw_warnings)
