# The levels of the tree, each a folder, in order: a level includes its own
# files and what the levels named after it expose, nothing else, and names
# only levels above it, so that every arrow points down. The libraries and
# programs of each folder join its level in the folder's CMakeLists.txt
# (zr_level_target); the build checks each level's includes before it
# compiles them (zr_level in cmake/Zr70.cmake). A new level is one more line
# here, under the levels it uses.

# The operating system's layer knows nothing of the project above it.
zr_level(platform)

# The controller core, each level above the ones before it.
zr_level(core/model PUBLIC platform)
zr_level(core/kernel PUBLIC platform)
zr_level(core/state PUBLIC core/kernel core/model)
zr_level(core/procedures PUBLIC core/state)
zr_level(core/wiring PUBLIC core/procedures)

# The host loads the core by its exports' signatures; of the host, the arm
# library knows only the start token it passes.
zr_level(simhost PRIVATE core/model platform EXPOSES simhost/start_token.hpp)
# The arm library knows the platform and the core's records; its clients
# know its one public header, and of the core's records only the names of the
# system's error codes and of the parameter block's entries, which the
# library's results and its parameter record carry.
zr_level(zrlib PRIVATE core/model platform simhost
         EXPOSES zrlib/zrlib.h core/model/error_codes.hpp core/model/parameter_entries.hpp)

# The clients: they know the arm library's public header and what the Qt
# clients share; nothing knows a client.
zr_level(qtclient)
zr_level(console/core PUBLIC zrlib qtclient)
zr_level(console/motion PUBLIC console/core)
zr_level(console/settings PUBLIC console/core)
zr_level(console/teaching PUBLIC console/core)
zr_level(console/areas PUBLIC console/core)
# The main panel starts the pendant program through the platform.
zr_level(console/panel PUBLIC console/motion console/settings console/teaching console/areas platform)
zr_level(console/testing PUBLIC console/core)
zr_level(console PRIVATE console/panel)
zr_level(viewer PRIVATE zrlib)
zr_level(sample/democlient PRIVATE qtclient)
