# Project code builds warning-free and any warning fails the build. Third-party
# headers come in as system headers (SYSTEM include directories), so only our
# own code is held to this.
add_compile_options(-Wall -Wextra -Werror)
