// A test of the parameter dialogs on the sample's parameters: the defaults with
// the Town's "Param.txt" applied, one dialog open at a time, and the moves a
// user makes in it (typing into a control, pressing OK).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/context.h"
#include "platform/recording_host.h"
#include "run/project/parameter_file.h"
#include "support/scratch_folder.h"
#include "ui/dialog_model.h"

namespace kez::fixture {

class SampleDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetParameterDefaults(ctx_.params);
        ApplyParameterText(ctx_.params, ReadFile(SampleFolder() + "Param.txt"));
    }
    DialogModel& Open(const DialogTable& table) {
        model_ = std::make_unique<DialogModel>(table);
        model_->Show(ctx_);
        return *model_;
    }
    int Row(const std::string& name) const {
        const int r = model_->RowOf(name);
        EXPECT_GE(r, 0) << name;
        return r;
    }
    FieldState& Field(const std::string& name) { return model_->field(Row(name)); }
    // Replaces the control's text by `text`, as typing over it does.
    void Type(const std::string& name, const std::string& text) {
        Field(name).text.clear();
        model_->EditText(ctx_, Row(name), text);
    }
    bool Ok() { return model_->Ok(ctx_); }

    RecordingHost host_;
    Context ctx_{host_};
    std::unique_ptr<DialogModel> model_;
};

}  // namespace kez::fixture
