/*
 * Builds the four windows and shows the first two. form1 comes first because the dialogs take it
 * as their parent when built.
 */
#include "installer/SetupApplication.h"

#include "installer/Changdir.h"
#include "installer/Progress.h"
#include "installer/Setmain.h"
#include "installer/Startcop.h"

SetupApplication::SetupApplication(SetupServices services) : services_(std::move(services)) {
    form1_ = std::make_unique<TForm1>();
    form2_ = new TForm2(*this);
    form3_ = new TForm3(*this);
    form4_ = new TForm4(*this);
}

// Defined here, where TForm1 is complete, as unique_ptr needs to delete it.
SetupApplication::~SetupApplication() = default;

void SetupApplication::start() {
    form1_->showFullScreen();
    form2_->show();
}
