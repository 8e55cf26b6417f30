# Writes OUTPUT, a C++ source holding the manual page and its PNG pictures
# from SOURCE_DIR as byte arrays (see gui/ManualFiles.h).
file(GLOB files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.html ${SOURCE_DIR}/*.png)
list(SORT files)
set(body "// Generated from res/manual/ by embed_files.cmake: do not edit.\n#include \"gui/ManualFiles.h\"\n\nnamespace {\n")
set(table "")
set(index 0)
foreach(name ${files})
  file(READ ${SOURCE_DIR}/${name} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR bytes "${digits} / 2")
  # Forty bytes a line keeps the source readable by the compiler's line logic.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  string(REGEX REPLACE "((0x..,){40})" "\\1\n" hex "${hex}")
  string(APPEND body "const unsigned char file${index}[${bytes}] = {\n${hex}\n};\n")
  string(APPEND table "    {\"${name}\", file${index}, ${bytes}},\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND body "}\n\nconst EmbeddedFile manualFiles[] = {\n${table}};\nconst size_t manualFileCount = ${index};\n")
# Rewritten only when the content changes, so an unchanged manual compiles once.
file(CONFIGURE OUTPUT ${OUTPUT} CONTENT "${body}" @ONLY)
