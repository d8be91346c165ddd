#include "Catalogue.h"

#include "Buttons.h"
#include "Chrome.h"

namespace {
// The active and unactive pictures of one image button.
void addButton(std::vector<PictureEntry>& catalogue, const QString& stem, QSize size, bool alpha,
               ButtonStyle (*style)(bool), Glyph glyph, const QString& caption) {
    for (const bool active : {false, true}) {
        catalogue.push_back({stem + (active ? u"active"_qs : u"unactive"_qs), size, alpha,
                             [=](QSize s) { return drawButton(s, style(active), glyph, caption); }});
    }
}
} // namespace

std::vector<PictureEntry> pictureCatalogue() {
    const QSize windowGlyph(20, 20);
    const QSize button(120, 34);
    std::vector<PictureEntry> catalogue{
        {u"bg"_qs, QSize(1280, 118), true, drawBanner},
        {u"closeunactive"_qs, windowGlyph, true,
         [](QSize s) { return drawWindowGlyph(s, WindowGlyph::Close, false); }},
        {u"closeactive"_qs, windowGlyph, true,
         [](QSize s) { return drawWindowGlyph(s, WindowGlyph::Close, true); }},
        {u"minunactive"_qs, windowGlyph, true,
         [](QSize s) { return drawWindowGlyph(s, WindowGlyph::Minimise, false); }},
        {u"minactive"_qs, windowGlyph, true,
         [](QSize s) { return drawWindowGlyph(s, WindowGlyph::Minimise, true); }},
        {u"topactive"_qs, QSize(100, 57), true, drawTabHighlight},
        {u"searchbox"_qs, QSize(1221, 71), true, drawSearchBox},
    };
    addButton(catalogue, u"settlesearch"_qs, QSize(90, 30), true, redButton, Glyph::None, u"查询"_qs);
    addButton(catalogue, u"settle"_qs, button, true, redButton, Glyph::Upload, u"结帐"_qs);
    addButton(catalogue, u"settleallselect"_qs, button, true, greyButton, Glyph::TickedBox, u"全选"_qs);
    addButton(catalogue, u"settlesubselect"_qs, button, true, greyButton, Glyph::HalfFilledSquare,
              u"反选"_qs);
    addButton(catalogue, u"process"_qs, button, true, redButton, Glyph::CircularArrow, u"平帐"_qs);
    addButton(catalogue, u"restore"_qs, button, false, redButton, Glyph::TwoSheets, u"恢复"_qs);
    return catalogue;
}
