// The 120 x 90 picture of a save or of the current map on the options
// dialog's save page; whoever shows a thumbnail writes into its image.
#pragma once

#include "game/ui/IGCaptionView.h"

class IGOwnerImageResource;

class IGThumbnailView : public IGCaptionView {
public:
    IGThumbnailView(int32_t id, IGViewBase* parent, const Rect& rect);
    ~IGThumbnailView() override;

    void onPaint() override;

    IGOwnerImageResource* image = nullptr;
};
