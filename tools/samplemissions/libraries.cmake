# The sample documents are written by the editor's own code, headless.
target_link_libraries(${_name} PRIVATE game)
