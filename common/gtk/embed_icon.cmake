# Writes OUTPUT, a C++ source that holds the PNG images
# ${ICON_DIR}/${NAME}-<size>.png for each of SIZES (separated by commas) as
# kProgramIconImages (common/gtk/gtk_icon.h). Run as a script:
# cmake -DNAME=... -DICON_DIR=... -DSIZES=16,32 -DOUTPUT=... -P embed_icon.cmake
string(REPLACE "," ";" SIZES "${SIZES}")
set(body "")
set(rows "")
foreach(size IN LISTS SIZES)
  file(READ ${ICON_DIR}/${NAME}-${size}.png hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR length "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND body "const unsigned char kPng${size}[] = {\n    ${bytes}\n};\n")
  string(APPEND rows "    {${size}, kPng${size}, ${length}},\n")
endforeach()
list(LENGTH SIZES count)
file(WRITE ${OUTPUT}.new
"// Written by common/gtk/embed_icon.cmake from packaging/icons/${NAME}-*.png.
#include \"common/gtk/gtk_icon.h\"

namespace {
${body}}  // namespace

const EmbeddedPng kProgramIconImages[] = {
${rows}};
const size_t kProgramIconImageCount = ${count};
")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
