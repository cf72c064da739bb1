/*
 * Builds the effects' lookup tables, and brackets an effect's run with the busy cursor and the
 * undo snapshot, showing the working picture only if finish() is called.
 */
#include "catalogue/effect_context.h"

#include "effects/color.h"

#include <cmath>

namespace cpx {

EffectTables::EffectTables() : lighten(effects::buildLightenTable())
{
    fillTextureSine(1.8f);
}

void EffectTables::fillTextureSine(float factor)
{
    // Entry t is sin(t/255) times the factor, computed in long double; entry 255 is sin(1) times
    // the factor, about 0.84 times it.
    for (int t = 0; t < 256; ++t)
        textureSine[static_cast<std::size_t>(t)] =
            static_cast<float>(std::sin(static_cast<long double>(t) * (1.0L / 255.0L)) * static_cast<long double>(factor));
}

EffectFrame::EffectFrame(Host& host, Document& doc) : m_host(host), m_doc(doc)
{
    m_host.setBusy(true);
    m_doc.snapshot();
}

EffectFrame::~EffectFrame()
{
    m_host.setBusy(false);
}

void EffectFrame::finish()
{
    m_doc.showWork();
}

} // namespace cpx
