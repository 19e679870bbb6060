# The font baker renders glyphs with FreeType.
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
target_link_libraries(${_name} PRIVATE PkgConfig::FREETYPE)
