/*
 * Stores the caption and gives onListenerEvent an empty default for subclasses to override.
 */
#include "game/ui/IGCaptionView.h"

IGCaptionView::IGCaptionView(int32_t id, IGViewBase* parent, const Rect& rect, const std::string& caption)
    : IGViewBase(id, parent, rect), caption(caption)
{
}

IGCaptionView::~IGCaptionView() = default;

void IGCaptionView::onListenerEvent(uint32_t, int32_t) {}
