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
# The procedures, in the order of the flow: the slot's services under
# everything; the reply and the servo link, which the cycle drives; the
# motions and the cycle's tasks; the supervision of a motion; the requests
# that start them. A call that would run back up goes through the kernel's
# messages.
zr_level(core/procedures/services PUBLIC core/state)
zr_level(core/procedures/reply PUBLIC core/procedures/services)
# The link's alarm task stages the reply's status words.
zr_level(core/procedures/link PUBLIC core/procedures/services PRIVATE core/procedures/reply)
# The control step feeds the amplifier model; task 1's tick takes the
# sampling log's samples.
zr_level(core/procedures/motion PUBLIC core/procedures/services PRIVATE core/procedures/link core/procedures/reply)
zr_level(core/procedures/supervision PUBLIC core/procedures/motion)
zr_level(core/procedures/requests PUBLIC core/procedures/supervision)
zr_level(core/wiring PUBLIC core/procedures/requests PRIVATE core/procedures/link core/procedures/reply)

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
