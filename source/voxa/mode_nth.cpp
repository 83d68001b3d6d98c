#include "modes.h"

namespace {

class NthMode : public Mode {
  public:
    void add_options(CLI::App& app) override { app.add_flag("--nth", chosen_); }
    bool chosen(const Context&) const override { return chosen_; }
    const char* usage() const override { return "  voxa --nth ...   (to come)\n"; }
    int run(Context&) override { throw UsageError("--nth is not available yet"); }

  private:
    bool chosen_ = false;
};

} // namespace

std::unique_ptr<Mode> make_nth_mode() {
    return std::make_unique<NthMode>();
}
