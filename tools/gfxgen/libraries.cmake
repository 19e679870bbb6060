# Writes the packed pictures through the archive library; takes the platform
# layer's header-only letter case for file names and the game's type numbers.
target_link_libraries(${_name} PRIVATE archive)
target_include_directories(${_name} PRIVATE ${PROJECT_SOURCE_DIR})
