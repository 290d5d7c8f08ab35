# Runs the artwork generator into WORK_DIR and checks the committed bitmaps in RESOURCES:
# each has the size the editor's layout needs, is an uncompressed 8-bit palette BMP with
# bottom-up rows, and equals what the generator draws now, byte for byte.
#
#   cmake -DGENERATOR=... -DRESOURCES=... -DWORK_DIR=... -P CheckArtwork.cmake

set(bitmaps
    "201-background.bmp 500 350"
    "202-track-long.bmp 32 150"
    "203-track-short.bmp 32 74"
    "204-handle.bmp 30 12"
    "205-button-lit-first.bmp 30 30"
    "206-button.bmp 30 30"
    "207-filter-switch.bmp 80 120"
)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${GENERATOR} ${WORK_DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "the generator failed: ${status}")
endif()

# A little-endian field of `bytes` bytes at `offset` of a file, as a number.
function(read_le file offset bytes out)
    file(READ ${file} hex OFFSET ${offset} LIMIT ${bytes} HEX)
    set(value 0)
    math(EXPR last "${bytes} - 1")
    foreach(i RANGE ${last} 0 -1)
        math(EXPR at "${i} * 2")
        string(SUBSTRING "${hex}" ${at} 2 byte)
        math(EXPR value "${value} * 256 + 0x${byte}")
    endforeach()
    set(${out} ${value} PARENT_SCOPE)
endfunction()

set(failures "")
foreach(entry IN LISTS bitmaps)
    separate_arguments(entry)
    list(GET entry 0 name)
    list(GET entry 1 width)
    list(GET entry 2 height)
    set(file ${RESOURCES}/${name})
    if(NOT EXISTS ${file})
        list(APPEND failures "${name}: missing from resources/")
        continue()
    endif()
    file(READ ${file} magic LIMIT 2 HEX)
    read_le(${file} 14 4 headerSize)
    read_le(${file} 18 4 fileWidth)
    read_le(${file} 22 4 fileHeight)
    read_le(${file} 26 2 planes)
    read_le(${file} 28 2 bitsPerPixel)
    read_le(${file} 30 4 compression)
    set(found "${magic} header ${headerSize}, ${fileWidth} x ${fileHeight}, ${planes} plane(s), ${bitsPerPixel} bpp, compression ${compression}")
    set(wanted "424d header 40, ${width} x ${height}, 1 plane(s), 8 bpp, compression 0")
    if(NOT found STREQUAL wanted)
        list(APPEND failures "${name}: ${found}; wanted ${wanted}")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${file} ${WORK_DIR}/${name} RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
        list(APPEND failures "${name}: differs from what the generator draws (run the target artwork and commit)")
    endif()
endforeach()

if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "artwork check failed:\n  ${text}")
endif()
