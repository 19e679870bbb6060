# The dialog checks read item lists with the game's own value readers.
target_link_libraries(${_name} PRIVATE functional)
