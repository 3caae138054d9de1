// The seven exports of libmotcore.so, with C linkage, and their ordinal table.
#include "core/wiring/core_lifecycle.hpp"

extern "C" {

__attribute__((visibility("default"))) int ini_sys() {
    return zr70::ini_sys();
}
__attribute__((visibility("default"))) int ter_sys() {
    return zr70::ter_sys();
}
__attribute__((visibility("default"))) int req_int(int slot) {
    return zr70::req_int(slot);
}
__attribute__((visibility("default"))) int set_arm(int arm) {
    return zr70::set_arm(arm);
}
__attribute__((visibility("default"))) int db_get_cnt(int* out) {
    return zr70::db_get_cnt(out);
}
__attribute__((visibility("default"))) int db_set_sim(int unused) {
    return zr70::db_set_sim(unused);
}
__attribute__((visibility("default"))) int db_get_dbv(int* out1, int* out2) {
    return zr70::db_get_dbv(out1, out2);
}

}  // extern "C"
