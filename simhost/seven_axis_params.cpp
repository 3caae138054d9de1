// Build helper: writes the parameter file of a seven-axis ZR70 (the parameter
// defaults with seven axes) to the path given, for the run folder's first start.
#include <cstdio>

#include "core/model/parameters.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
        return 2;
    }
    zr70::Prm prm{};
    zr70::default_params(prm, 7);
    if (zr70::save_parameter_file(argv[1], prm) != 0) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
