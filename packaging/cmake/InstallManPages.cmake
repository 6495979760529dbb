# Run by `cmake --install` and by CPack: writes the man pages with the paths of the prefix they
# are installed under (which `--install --prefix` and the package choose, not the build), then
# compresses them without a time stamp.
#   tw_man_pages   the pages as configured at build time, holding @TARNWELL_DOCDIR@
#   tw_man_docdir  the documentation folder, relative to the prefix or absolute
#   tw_gzip        the gzip program
if(IS_ABSOLUTE "${tw_man_docdir}")
    set(TARNWELL_DOCDIR "${tw_man_docdir}")
else()
    set(TARNWELL_DOCDIR "${CMAKE_INSTALL_PREFIX}/${tw_man_docdir}")
endif()
set(man_dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${tw_man_mandir}/man1")
file(MAKE_DIRECTORY "${man_dir}")
foreach(page IN LISTS tw_man_pages)
    get_filename_component(name "${page}" NAME)
    set(target "${man_dir}/${name}")
    message(STATUS "Installing: ${target}.gz")
    configure_file("${page}" "${target}" @ONLY)
    execute_process(COMMAND "${tw_gzip}" -9nf "${target}" RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "gzip could not compress ${target}")
    endif()
    file(CHMOD "${target}.gz" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${target}.gz")
endforeach()
