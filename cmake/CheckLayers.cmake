# Fails when an include crosses the layers. A file of a layer's folder may include only what
# the layer's view holds (LAYERS_DIR/<layer>, made by the top CMakeLists.txt from its list of
# arrows), named from the top of the tree; and the portable code includes no system window,
# drawing, font or loader header. Unlike the compiler, this reads every file, also those the
# current target does not build (another system's backend).
# Run as: cmake -DSOURCE_DIR=<repo> -DLAYERS_DIR=<build>/layers -P CheckLayers.cmake
set(layers host effect editor gui platform)
set(systemHeaders "^(windows\\.h|win[a-z0-9]*\\.h|ole[a-z0-9]*\\.h|objidl\\.h|shellapi\\.h|shlobj\\.h|X11/|ft2build\\.h|freetype/|fontconfig/|dlfcn\\.h|unistd\\.h|pthread\\.h|sys/)")
# Folders whose files are written once for every system: the layers above the platform and
# the platform's contracts. The library's load entry is the one file of host/ written per
# system.
set(portableFiles "^(host|effect|editor|gui)/|^platform/[^/]+$")
set(systemFiles "^host/ExportedMain\\.cpp$")

set(failures "")
foreach(layer ${layers})
    if(NOT IS_DIRECTORY ${LAYERS_DIR}/${layer})
        message(FATAL_ERROR "No view of the layer ${layer} in ${LAYERS_DIR}: configure the build first")
    endif()
    file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
    foreach(file ${files})
        set(isPortable FALSE)
        if(file MATCHES "${portableFiles}" AND NOT file MATCHES "${systemFiles}")
            set(isPortable TRUE)
        endif()
        file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include")
        foreach(line ${lines})
            if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
                # A header named by a macro (FreeType's way) cannot be read here: portable
                # code has no business with one.
                if(isPortable)
                    list(APPEND failures "${file}: ${line}  (a header named by a macro)")
                endif()
                continue()
            endif()
            set(quote "${CMAKE_MATCH_1}")
            set(path "${CMAKE_MATCH_2}")
            string(REGEX MATCH "^[^/]+" top "${path}")
            if(quote STREQUAL "\"" OR IS_DIRECTORY ${SOURCE_DIR}/${top})
                # A file of the project: it must be in the layer's view, named from the top.
                if(path MATCHES "(^|/)\\.\\.(/|$)" OR NOT EXISTS ${LAYERS_DIR}/${layer}/${path})
                    list(APPEND failures "${file}: ${line}  (outside what ${layer}/ may see)")
                endif()
            elseif(isPortable AND path MATCHES "${systemHeaders}")
                list(APPEND failures "${file}: ${line}  (a system header in portable code)")
            endif()
        endforeach()
    endforeach()
endforeach()
if(failures)
    list(JOIN failures "\n" text)
    message(FATAL_ERROR "Includes that cross the layers:\n${text}")
endif()
