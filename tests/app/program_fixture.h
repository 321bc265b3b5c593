#pragma once
// A started program with an automation handler on it, for the tests that drive the game in-process
// through the automation protocol. A fixture starts it from its SetUp with its own configuration.
#include <gtest/gtest.h>

#include <memory>

#include "app/protocol/automation.h"
#include "app/shell/program.h"

namespace apptest {

class ProgramTest : public ::testing::Test {
protected:
    /// Starts the program and its handler; a failed start fails the test with the program's message.
    void start(const app::ProgramConfig& config) {
        app::StartError error;
        program_ = app::Program::start(config, error);
        ASSERT_TRUE(program_) << error.message;
        automation_ = std::make_unique<app::Automation>(program_->engine());
    }
    void TearDown() override {  // the handler goes before the program it drives
        automation_.reset();
        program_.reset();
    }

    std::unique_ptr<app::Program> program_;
    std::unique_ptr<app::Automation> automation_;
};

}  // namespace apptest
