# Every Orvelle target links orvelle_options instead of setting global flags.
add_library(orvelle_options INTERFACE)
target_compile_options(orvelle_options INTERFACE -Wall -Wextra -Wpedantic)
if(ORVELLE_SANITIZE)
  target_compile_options(orvelle_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(orvelle_options INTERFACE -fsanitize=address,undefined)
endif()
