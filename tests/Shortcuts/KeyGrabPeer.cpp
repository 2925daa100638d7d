// Another X client for the hot-key tests: it holds or tries a key grab on the root
// window, as a desktop shortcut daemon would, or reports the lock keys' state.
//
//   corvalo_key_grab_peer hold KEYSYM MODIFIERS [VARIANTS]
//       grabs, prints "held" or "refused CODE", and keeps the grab until stdin closes
//   corvalo_key_grab_peer try KEYSYM MODIFIERS [VARIANTS]
//       exits 0 when every grab succeeds (released again at once), 1 when one is refused
//   corvalo_key_grab_peer locks
//       prints the lock keys that are on: "numlock", "capslock", both, or "none"
//
// KEYSYM is an X keysym name ("c", "space", "semicolon"); MODIFIERS joins ctrl, shift,
// alt and super with "+", or is "none"; VARIANTS is plain (default), numlock, capslock
// or all. The test display uses the standard map: Alt on Mod1, NumLock on Mod2,
// Super on Mod4.
#include <X11/Xlib.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr uint16_t numLockMask = XCB_MOD_MASK_2;

struct Request {
    xcb_keycode_t keycode = 0;
    std::vector<uint16_t> modifierSets;
};

bool parseModifiers(const std::string& text, uint16_t& mask) {
    mask = 0;
    if (text == "none") {
        return true;
    }
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find('+', start);
        const std::string name =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (name == "ctrl") {
            mask |= XCB_MOD_MASK_CONTROL;
        } else if (name == "shift") {
            mask |= XCB_MOD_MASK_SHIFT;
        } else if (name == "alt") {
            mask |= XCB_MOD_MASK_1;
        } else if (name == "super") {
            mask |= XCB_MOD_MASK_4;
        } else {
            return false;
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return true;
}

bool parseVariants(const std::string& text, uint16_t modifiers, std::vector<uint16_t>& sets) {
    if (text == "plain") {
        sets = {modifiers};
    } else if (text == "numlock") {
        sets = {uint16_t(modifiers | numLockMask)};
    } else if (text == "capslock") {
        sets = {uint16_t(modifiers | XCB_MOD_MASK_LOCK)};
    } else if (text == "all") {
        sets = {modifiers, uint16_t(modifiers | numLockMask), uint16_t(modifiers | XCB_MOD_MASK_LOCK),
                uint16_t(modifiers | numLockMask | XCB_MOD_MASK_LOCK)};
    } else {
        return false;
    }
    return true;
}

xcb_window_t rootOf(xcb_connection_t* connection, int screen) {
    auto it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screen && it.rem > 0; ++i) {
        xcb_screen_next(&it);
    }
    return it.data->root;
}

// 0 when every grab was made; else the first error code, with the granted grabs undone.
int grabAll(xcb_connection_t* connection, xcb_window_t root, const Request& request) {
    std::vector<xcb_void_cookie_t> cookies;
    for (uint16_t modifiers : request.modifierSets) {
        cookies.push_back(xcb_grab_key_checked(connection, 0, root, modifiers, request.keycode,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    int refusal = 0;
    for (size_t i = 0; i < cookies.size(); ++i) {
        if (xcb_generic_error_t* error = xcb_request_check(connection, cookies[i])) {
            refusal = refusal != 0 ? refusal : error->error_code;
            std::free(error);
        }
    }
    if (refusal != 0) {
        for (uint16_t modifiers : request.modifierSets) {
            xcb_ungrab_key(connection, request.keycode, root, modifiers);
        }
        xcb_flush(connection);
    }
    return refusal;
}

int usage() {
    std::fprintf(stderr, "usage: corvalo_key_grab_peer hold|try KEYSYM MODIFIERS [VARIANTS] | locks\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return usage();
    }
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(connection) != 0) {
        std::fprintf(stderr, "corvalo_key_grab_peer: no X display\n");
        return 2;
    }
    const xcb_window_t root = rootOf(connection, screen);
    const std::string command = argv[1];

    if (command == "locks") {
        xcb_query_pointer_reply_t* pointer =
            xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr);
        const uint16_t mask = pointer != nullptr ? pointer->mask : 0;
        std::free(pointer);
        std::string state;
        if ((mask & numLockMask) != 0) {
            state += "numlock ";
        }
        if ((mask & XCB_MOD_MASK_LOCK) != 0) {
            state += "capslock ";
        }
        std::printf("%s\n", state.empty() ? "none" : state.substr(0, state.size() - 1).c_str());
        xcb_disconnect(connection);
        return 0;
    }

    if ((command != "hold" && command != "try") || argc < 4) {
        return usage();
    }
    const KeySym keysym = XStringToKeysym(argv[2]);
    uint16_t modifiers = 0;
    Request request;
    if (keysym == NoSymbol || !parseModifiers(argv[3], modifiers) ||
        !parseVariants(argc > 4 ? argv[4] : "plain", modifiers, request.modifierSets)) {
        return usage();
    }
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
    xcb_keycode_t* keycodes = xcb_key_symbols_get_keycode(symbols, static_cast<xcb_keysym_t>(keysym));
    if (keycodes == nullptr || keycodes[0] == XCB_NO_SYMBOL) {
        std::fprintf(stderr, "corvalo_key_grab_peer: no key for %s\n", argv[2]);
        return 2;
    }
    request.keycode = keycodes[0];
    std::free(keycodes);
    xcb_key_symbols_free(symbols);

    const int refusal = grabAll(connection, root, request);
    if (command == "try") {
        xcb_disconnect(connection); // releases whatever was granted
        return refusal == 0 ? 0 : 1;
    }
    if (refusal == 0) {
        std::printf("held\n");
    } else {
        std::printf("refused %d\n", refusal);
    }
    std::fflush(stdout);
    char buffer[64];
    while (std::fgets(buffer, sizeof buffer, stdin) != nullptr) {
    }
    xcb_disconnect(connection);
    return 0;
}
