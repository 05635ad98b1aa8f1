# Writes one C++ source holding a file's bytes as dido::<NAMESPACE>::<SYMBOL>
# (an unsigned char array) and <SYMBOL>_size.
# IN: the file; OUT: the source; SIZE: when set, any other size fails the build.
file(SIZE ${IN} size)
if(DEFINED SIZE AND NOT size EQUAL SIZE)
	message(FATAL_ERROR "${IN} is ${size} bytes; the build expects exactly ${SIZE}")
endif()
file(READ ${IN} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
set(body "#include <cstddef>\n\nnamespace dido\n{\nnamespace ${NAMESPACE}\n{\n\n")
string(APPEND body "extern const unsigned char ${SYMBOL}[];\nextern const size_t ${SYMBOL}_size;\n")
string(APPEND body "const unsigned char ${SYMBOL}[] = {${bytes}0};\nconst size_t ${SYMBOL}_size = ${size};\n")
string(APPEND body "\n} // ${NAMESPACE}\n} // dido\n")
file(WRITE ${OUT}.tmp "${body}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
