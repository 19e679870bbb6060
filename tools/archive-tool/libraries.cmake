# archive-tool packs and extracts language variants, which the library's
# exported interface does not reach; it builds the library's sources in.
file(GLOB _archive_tool_library_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/archive/src/*.cpp)
target_sources(${_name} PRIVATE ${_archive_tool_library_sources})
target_include_directories(${_name} PRIVATE ${PROJECT_SOURCE_DIR}/archive/include ${PROJECT_SOURCE_DIR}/archive/src)
target_link_libraries(${_name} PRIVATE PkgConfig::LIBZIP)
