# The app's icons, drawn in packaging/icons/*.svg: rendered into a hicolor
# icon theme tree in the build folder at the PNG sizes desktops use. The
# install rules (packaging/CMakeLists.txt) install that tree; the app carries
# it in its resources too, under ":/icons" (which Qt searches for theme icons
# after the desktop's own folders), so that a build that is not installed
# shows the same icons.

set(CORVANE_ICON_SOURCE_DIR "${PROJECT_SOURCE_DIR}/packaging/icons")
set(CORVANE_APP_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(CORVANE_TRAY_ICON_SIZES 16 22 24 32 48 64)
# The symbolic icons' colour where a panel draws the app's pixmaps instead of
# the installed symbolic icon: a grey that shows on light and dark panels.
set(CORVANE_TRAY_FALLBACK_COLOR "#8c8c8c")

# The names of the app's icons in the theme.
set(CORVANE_TRAY_ICON_NAMES "${CORVANE_DESKTOP_ID}-symbolic" "${CORVANE_DESKTOP_ID}-active-symbolic")
set(CORVANE_TRAY_ICON_SOURCES tray-symbolic.svg tray-active-symbolic.svg)

# corvane_add_icons(<target>): renders the icons into CORVANE_ICON_TREE
# (<binary dir of the caller>/icons) and adds them to <target>'s resources
# under ":/icons".
function(corvane_add_icons target)
    find_program(CORVANE_RSVG_CONVERT rsvg-convert REQUIRED)
    set(tree "${CMAKE_CURRENT_BINARY_DIR}/icons")
    set(fallback_tree "${CMAKE_CURRENT_BINARY_DIR}/icons-fallback")
    set(installed "")
    foreach(size IN LISTS CORVANE_APP_ICON_SIZES)
        # The small sizes from the drawing fitted to the pixel grid.
        set(source "${CORVANE_ICON_SOURCE_DIR}/app.svg")
        if(size LESS 22)
            set(source "${CORVANE_ICON_SOURCE_DIR}/app-16.svg")
        endif()
        set(output "${tree}/hicolor/${size}x${size}/apps/${CORVANE_DESKTOP_ID}.png")
        add_custom_command(OUTPUT "${output}"
            COMMAND "${CMAKE_COMMAND}" -E make_directory "${tree}/hicolor/${size}x${size}/apps"
            COMMAND "${CORVANE_RSVG_CONVERT}" -w ${size} -h ${size} -o "${output}" "${source}"
            DEPENDS "${source}"
            VERBATIM)
        list(APPEND installed "${output}")
    endforeach()

    # The symbolic icons in the fallback grey, as pixmaps: resources only (an
    # installed app's panel finds the symbolic SVGs themselves).
    set(fallback "")
    foreach(name source IN ZIP_LISTS CORVANE_TRAY_ICON_NAMES CORVANE_TRAY_ICON_SOURCES)
        file(READ "${CORVANE_ICON_SOURCE_DIR}/${source}" drawing)
        string(REPLACE "#2e3436" "${CORVANE_TRAY_FALLBACK_COLOR}" drawing "${drawing}")
        set(grey "${CMAKE_CURRENT_BINARY_DIR}/icons-grey/${source}")
        file(CONFIGURE OUTPUT "${grey}" CONTENT "${drawing}" @ONLY)
        foreach(size IN LISTS CORVANE_TRAY_ICON_SIZES)
            set(output "${fallback_tree}/hicolor/${size}x${size}/apps/${name}.png")
            add_custom_command(OUTPUT "${output}"
                COMMAND "${CMAKE_COMMAND}" -E make_directory "${fallback_tree}/hicolor/${size}x${size}/apps"
                COMMAND "${CORVANE_RSVG_CONVERT}" -w ${size} -h ${size} -o "${output}" "${grey}"
                DEPENDS "${grey}"
                VERBATIM)
            list(APPEND fallback "${output}")
        endforeach()
    endforeach()
    # Read only where the system has no hicolor theme: the folders above.
    set(index "${fallback_tree}/hicolor/index.theme")
    set(directories "")
    set(sections "")
    foreach(size IN LISTS CORVANE_APP_ICON_SIZES)
        list(APPEND directories "${size}x${size}/apps")
        string(APPEND sections "\n[${size}x${size}/apps]\nSize=${size}\nContext=Applications\nType=Fixed\n")
    endforeach()
    list(JOIN directories "," directories)
    file(CONFIGURE OUTPUT "${index}"
        CONTENT "[Icon Theme]\nName=Hicolor\nComment=Fallback icon theme\nDirectories=${directories}\n${sections}")
    list(APPEND fallback "${index}")

    qt_add_resources(${target} "corvane_icons" PREFIX "/icons" BASE "${tree}" FILES ${installed})
    qt_add_resources(${target} "corvane_icons_fallback" PREFIX "/icons" BASE "${fallback_tree}" FILES ${fallback})
    set(CORVANE_ICON_TREE "${tree}" CACHE INTERNAL "The rendered icon theme tree")
endfunction()
