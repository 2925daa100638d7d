#include "Platform/X11KeyboardMap.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace corvalo {

namespace {

struct FreeWithStdFree {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T> using XcbOwned = std::unique_ptr<T, FreeWithStdFree>;

} // namespace

xcb_connection_t* qtX11Connection() {
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (application == nullptr) {
        return nullptr;
    }
    auto* x11 = application->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

std::vector<uint32_t> x11RootWindows(xcb_connection_t* connection) {
    std::vector<uint32_t> roots;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem > 0; xcb_screen_next(&it)) {
        roots.push_back(it.data->root);
    }
    return roots;
}

void x11RoundTrip(xcb_connection_t* connection) {
    XcbOwned<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

class X11KeyboardMap::Symbols {
public:
    explicit Symbols(xcb_connection_t* connection) : symbols(xcb_key_symbols_alloc(connection)) {}
    ~Symbols() { xcb_key_symbols_free(symbols); }
    xcb_key_symbols_t* symbols;
};

namespace {

std::optional<uint16_t> modifierHolding(const std::vector<uint8_t>& codes,
                                        xcb_get_modifier_mapping_reply_t* mapping) {
    if (mapping == nullptr) {
        return std::nullopt;
    }
    const xcb_keycode_t* table = xcb_get_modifier_mapping_keycodes(mapping);
    const int perModifier = mapping->keycodes_per_modifier;
    for (xcb_keycode_t code : codes) {
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int slot = 0; slot < perModifier; ++slot) {
                if (table[modifier * perModifier + slot] == code) {
                    return static_cast<uint16_t>(1U << modifier);
                }
            }
        }
    }
    return std::nullopt;
}

} // namespace

X11KeyboardMap::X11KeyboardMap(xcb_connection_t* connection)
    : alt(XCB_MOD_MASK_1), super(XCB_MOD_MASK_4), m_symbols(std::make_unique<Symbols>(connection)) {
    XcbOwned<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    const auto holding = [&](std::initializer_list<xcb_keysym_t> keysyms) -> std::optional<uint16_t> {
        for (xcb_keysym_t keysym : keysyms) {
            if (auto bit = modifierHolding(keycodes(keysym), mapping.get())) {
                return bit;
            }
        }
        return std::nullopt;
    };
    alt = holding({XK_Alt_L, XK_Alt_R}).value_or(XCB_MOD_MASK_1);
    super = holding({XK_Super_L, XK_Super_R}).value_or(XCB_MOD_MASK_4);
    numLock = holding({XK_Num_Lock}).value_or(0);
}

X11KeyboardMap::~X11KeyboardMap() = default;

std::optional<uint8_t> X11KeyboardMap::keycode(uint32_t keysym) const {
    const std::vector<uint8_t> codes = keycodes(keysym);
    if (codes.empty()) {
        return std::nullopt;
    }
    return codes.front();
}

std::vector<uint16_t> X11KeyboardMap::lockVariants() const {
    std::vector<uint16_t> variants{0};
    for (uint16_t variant : {numLock, uint16_t(XCB_MOD_MASK_LOCK), uint16_t(numLock | XCB_MOD_MASK_LOCK)}) {
        if (std::find(variants.begin(), variants.end(), variant) == variants.end()) {
            variants.push_back(variant);
        }
    }
    return variants;
}

std::vector<uint8_t> X11KeyboardMap::keycodes(uint32_t keysym) const {
    std::vector<uint8_t> codes;
    if (m_symbols->symbols == nullptr) {
        return codes;
    }
    XcbOwned<xcb_keycode_t> list(xcb_key_symbols_get_keycode(m_symbols->symbols, keysym));
    for (const xcb_keycode_t* code = list.get(); code != nullptr && *code != XCB_NO_SYMBOL; ++code) {
        codes.push_back(*code);
    }
    return codes;
}

} // namespace corvalo
