# Assembles the sample game's package folder in the build tree: <build>/package.
#   - every committed file under content/package/ is copied, again whenever it changes;
#   - a system font with Latin and Japanese letters (VL Gothic, one regular face) stands in for
#     the game's two pixel fonts, regular and bold;
#   - the content database "main" is built from content/schema.sql and content/sql/*.sql;
#   - "local.manifest" points the content updater at the package's folder "update".
set(package_dir ${CMAKE_BINARY_DIR}/package)
set(content_dir ${CMAKE_SOURCE_DIR}/content)
set(package_outputs "")

# ---- committed pictures, atlases, maps and sounds ----
file(GLOB_RECURSE committed_files CONFIGURE_DEPENDS RELATIVE ${content_dir}/package
     ${content_dir}/package/*)
foreach(file ${committed_files})
  add_custom_command(OUTPUT ${package_dir}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${content_dir}/package/${file} ${package_dir}/${file}
    DEPENDS ${content_dir}/package/${file}
    VERBATIM)
  list(APPEND package_outputs ${package_dir}/${file})
endforeach()

# ---- the packaged content manifest ----
# The sample's remote copy is the folder "update" of the built package, reached as a folder, so
# the splash's content check passes on a machine without network. The manifest names it relative
# to the package, so a package copied or moved elsewhere still finds it.
configure_file(${content_dir}/local.manifest.in ${package_dir}/local.manifest COPYONLY)

# ---- fonts ----
set(system_font /usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf)
if(EXISTS ${system_font})
  foreach(font PixelMplus12Regular PixelMplus12Bold)
    set(font_output ${package_dir}/SYSTEM/fonts/${font}.ttf)
    add_custom_command(OUTPUT ${font_output}
      COMMAND ${CMAKE_COMMAND} -E copy ${system_font} ${font_output}
      DEPENDS ${system_font}
      VERBATIM)
    list(APPEND package_outputs ${font_output})
  endforeach()
else()
  message(WARNING "${system_font} is missing (scripts/install-deps.sh installs it); "
                  "the package will have no fonts")
endif()

# ---- the content database ----
# Built under a temporary name so that a failed run never leaves a database that looks up to
# date. The glob makes the build notice SQL files that are added or removed.
file(GLOB content_rows CONFIGURE_DEPENDS ${content_dir}/sql/*.sql)
list(SORT content_rows)
set(content_schema ${content_dir}/schema.sql)
add_executable(build_content_db ${content_dir}/tools/build_content_db.cpp)
target_compile_options(build_content_db PRIVATE ${project_warnings})
target_link_libraries(build_content_db PRIVATE SQLite::SQLite3)
set(content_db ${package_dir}/main)
add_custom_command(OUTPUT ${content_db}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${package_dir}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${content_db}.partial
  COMMAND build_content_db ${content_db}.partial ${content_schema} ${content_rows}
  COMMAND ${CMAKE_COMMAND} -E rename ${content_db}.partial ${content_db}
  DEPENDS build_content_db ${content_schema} ${content_rows}
  VERBATIM)
list(APPEND package_outputs ${content_db})

add_custom_target(sample_content DEPENDS ${package_outputs})
