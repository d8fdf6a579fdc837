#pragma once

// The line breaker shared by the TrueType and bitmap fonts; `advance(cp)` gives a glyph's width.

#include <string_view>
#include <vector>

#include "engine/display/Font.h"
#include "engine/display/Utf8.h"

namespace engine::wrap_detail {

inline constexpr float kFitSlack = 0.01f;

inline bool isSpace(char32_t c) { return c == ' ' || c == '\t'; }

template <typename Advance>
void wrapParagraph(const Advance& advance, std::string_view text, size_t from, size_t to, float maxWidth,
                   std::vector<TextLine>& out) {
    if (maxWidth <= 0) {
        float w = 0;
        for (size_t p = from; p < to;) w += advance(utf8::next(text, p));
        out.push_back({uint32_t(from), uint32_t(to), w});
        return;
    }
    const size_t firstLine = out.size();
    size_t lineBegin = from, lineEnd = from;  // content of the current line, trailing spaces excluded
    float lineWidth = 0;
    float pendingSpace = 0;  // spaces after lineEnd that join the line if something follows
    bool lineHasContent = false;

    auto emit = [&] {
        out.push_back({uint32_t(lineBegin), uint32_t(lineEnd), lineWidth});
        lineWidth = 0;
        pendingSpace = 0;
        lineHasContent = false;
    };

    size_t pos = from;
    while (pos < to) {
        size_t tokBegin = pos;
        char32_t cp = utf8::next(text, pos);
        if (isSpace(cp)) {
            float w = advance(cp);
            if (!lineHasContent && lineBegin != from) {
                // Spaces that start a wrapped line are dropped.
                lineBegin = lineEnd = pos;
                continue;
            }
            if (!lineHasContent) {
                // Leading spaces of a paragraph are kept as indentation.
                lineWidth += w;
                lineEnd = pos;
                continue;
            }
            pendingSpace += w;
            continue;
        }
        // A token: one CJK character, or a run of other non-space characters (a word).
        size_t tokEnd = pos;
        float tokWidth = advance(cp);
        if (!isCjk(cp)) {
            while (tokEnd < to) {
                size_t p = tokEnd;
                char32_t c = utf8::next(text, p);
                if (isSpace(c) || isCjk(c)) break;
                tokWidth += advance(c);
                tokEnd = p;
            }
        }
        pos = tokEnd;
        if (lineWidth + pendingSpace + tokWidth <= maxWidth + kFitSlack) {
            lineWidth += pendingSpace + tokWidth;
            pendingSpace = 0;
            lineEnd = tokEnd;
            lineHasContent = true;
            continue;
        }
        if (lineHasContent) {
            emit();
            lineBegin = lineEnd = tokBegin;
        } else {
            // Only indentation so far: start the line at the token instead.
            lineBegin = lineEnd = tokBegin;
            lineWidth = 0;
            pendingSpace = 0;
        }
        if (tokWidth <= maxWidth + kFitSlack) {
            lineWidth = tokWidth;
            lineEnd = tokEnd;
            lineHasContent = true;
            continue;
        }
        // A word wider than the whole line: split it between characters.
        size_t p = tokBegin;
        while (p < tokEnd) {
            size_t q = p;
            float w = advance(utf8::next(text, q));
            if (lineHasContent && lineWidth + w > maxWidth + kFitSlack) {
                emit();
                lineBegin = lineEnd = p;
            }
            lineWidth += w;
            lineEnd = q;
            lineHasContent = true;
            p = q;
        }
    }
    if (lineHasContent || out.size() == firstLine)
        out.push_back({uint32_t(lineBegin), uint32_t(lineEnd), lineWidth});
}


template <typename Advance>
void wrapAll(const Advance& advance, std::string_view text, float maxWidth, std::vector<TextLine>& out) {
    out.clear();
    if (text.empty()) return;
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        size_t end = nl == std::string_view::npos ? text.size() : nl;
        size_t contentEnd = end;
        if (contentEnd > start && text[contentEnd - 1] == '\r') --contentEnd;
        wrapParagraph(advance, text, start, contentEnd, maxWidth, out);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
}

}  // namespace engine::wrap_detail
