# telvy_embed_badges(target): compiles the ten badge PNGs into target
# (see badge_images.hpp).
set(TELVY_BADGE_DIR "${CMAKE_CURRENT_LIST_DIR}")

function(telvy_embed_badges target)
  file(GLOB pngs "${TELVY_BADGE_DIR}/badge_*.png")
  set(out "${CMAKE_CURRENT_BINARY_DIR}/badge_images.cpp")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND "${CMAKE_COMMAND}" "-DOUTPUT=${out}" -P "${TELVY_BADGE_DIR}/embed_badges.cmake"
    DEPENDS ${pngs} "${TELVY_BADGE_DIR}/embed_badges.cmake"
    COMMENT "Embedding the badge images")
  target_sources(${target} PRIVATE "${out}")
endfunction()
