# The display rules and the tick's table rules of the live pages (QtCore only).
target_sources(tw_live PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/DisplayRules.h ${CMAKE_CURRENT_LIST_DIR}/DisplayRules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PanelRules.h ${CMAKE_CURRENT_LIST_DIR}/PanelRules.cpp
)
