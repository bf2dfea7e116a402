# Sanitizer builds: NELVARA_SANITIZE names the sanitizers every target is built and linked with,
# as -fsanitize takes them ("address,undefined", "thread"); empty builds with none. An undefined
# behaviour ends the run at once rather than being reported and passed over.
set(NELVARA_SANITIZE "" CACHE STRING
  "Sanitizers to build with, as -fsanitize takes them (address,undefined or thread); empty for none")
if(NELVARA_SANITIZE)
  add_compile_options(-fsanitize=${NELVARA_SANITIZE} -fno-omit-frame-pointer)
  if(NELVARA_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
  add_link_options(-fsanitize=${NELVARA_SANITIZE})
endif()
# The fuzzers' libraries carry libFuzzer's coverage hooks; the fuzzers themselves link libFuzzer.
if(NELVARA_BUILD_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
