// Input devices on the headless back end: signals, keyboard state, the mouse buffer and loss.
#include <gtest/gtest.h>

#include "machine.h"

namespace {

using namespace platform;
using platform::headless::HeadlessBackend;
using platform_test::Machine;
using platform_test::StatusOf;

constexpr int32_t kQ = 16;
constexpr int32_t kSpace = 57;

struct CountingCallback : DirectXEvent {
  void DXCallback(int32_t eventId) override { calls.push_back(eventId); }
  std::vector<int32_t> calls;
};

struct Input : ::testing::Test {
  Input() {
    auto input = machine.Dx().DirectInputCreate();
    const WindowHandle window = machine.Window().Handle();
    keyboard = input->CreateDevice("GUID_SysKeyboard");
    keyboard->SetCommonDataFormat(DIFORMAT_KEYBOARD);
    keyboard->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
    keyboardEvent = machine.Dx().CreateEvent(&callback);
    keyboard->SetEventNotification(keyboardEvent);
    keyboard->Acquire();

    mouse = input->CreateDevice("GUID_SYSMOUSE");
    mouse->SetCommonDataFormat(DIFORMAT_MOUSE);
    mouse->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_FOREGROUND);
    mouse->SetProperty("DIPROP_BUFFERSIZE", PropDword{20, 0, 0, 0, 15});
    mouseEvent = machine.Dx().CreateEvent(&callback);
    mouse->SetEventNotification(mouseEvent);
    mouse->Acquire();
  }

  HeadlessBackend& Script() { return machine.backend; }
  // Advances the clock to time and pumps once.
  void PumpAt(uint32_t time) {
    Script().SetTime(time);
    machine.Window().DoEvents();
  }
  std::vector<DeviceItem> ReadMouse(size_t room = 15) {
    std::vector<DeviceItem> items(room);
    items.resize(static_cast<size_t>(mouse->GetDeviceData(items, 0)));
    return items;
  }

  Machine machine;
  CountingCallback callback;
  std::shared_ptr<InputDevice> keyboard;
  std::shared_ptr<InputDevice> mouse;
  int32_t keyboardEvent = 0;
  int32_t mouseEvent = 0;
};

TEST_F(Input, EveryStateChangeRunsTheCallbackOnceAndRepeatsNone) {
  Script().KeyDown(10, kQ);
  Script().KeyRepeat(11, kQ);
  Script().KeyDown(12, kQ);  // already down: no change
  Script().KeyDown(13, kSpace);
  Script().KeyUp(14, kQ);
  Script().MouseMove(15, 3, -2);
  Script().MouseMove(16, 0, 0);  // no movement
  Script().MouseButtonDown(17, MouseButton::Left);
  PumpAt(9);
  EXPECT_TRUE(callback.calls.empty()) << "nothing is due before 10 ms";
  PumpAt(20);
  EXPECT_EQ(callback.calls, (std::vector<int32_t>{keyboardEvent, keyboardEvent, keyboardEvent,
                                                  mouseEvent, mouseEvent}));
  callback.calls.clear();
  PumpAt(30);
  EXPECT_TRUE(callback.calls.empty()) << "each signal runs once";

  KeyboardState state;
  keyboard->GetDeviceStateKeyboard(state);
  EXPECT_EQ(state.Key[kQ], 0);
  EXPECT_EQ(state.Key[kSpace], 0x80);
}

// Reads both devices in every callback, as the program does, and records what it saw.
struct ReadingCallback : DirectXEvent {
  void DXCallback(int32_t) override {
    KeyboardState state;
    keyboard->GetDeviceStateKeyboard(state);
    qSeenDown.push_back(state.Key[kQ] == 0x80);
    std::vector<DeviceItem> items(15);
    items.resize(static_cast<size_t>(mouse->GetDeviceData(items, 0)));
    mouseItems.push_back(items.size());
  }
  std::shared_ptr<InputDevice> keyboard;
  std::shared_ptr<InputDevice> mouse;
  std::vector<bool> qSeenDown;
  std::vector<size_t> mouseItems;
};

TEST_F(Input, EachCallbackSeesTheDevicesAsItsOwnEventLeftThem) {
  ReadingCallback reader;
  reader.keyboard = keyboard;
  reader.mouse = mouse;
  keyboard->SetEventNotification(machine.Dx().CreateEvent(&reader));
  mouse->SetEventNotification(machine.Dx().CreateEvent(&reader));
  // A tap and two moves between two pumps.
  Script().KeyDown(10, kQ);
  Script().KeyUp(11, kQ);
  Script().MouseMove(12, 3, 0);
  Script().MouseMove(13, 4, 5);
  PumpAt(20);
  EXPECT_EQ(reader.qSeenDown, (std::vector<bool>{true, false, false, false}));
  EXPECT_EQ(reader.mouseItems, (std::vector<size_t>{0, 0, 1, 2}));
}

TEST_F(Input, MouseItemsCarryOffsetsDataAndOrder) {
  Script().MouseMove(5, 4, -3);
  Script().MouseButtonDown(6, MouseButton::Right);
  Script().MouseButtonUp(7, MouseButton::Right);
  PumpAt(8);
  const auto items = ReadMouse();
  ASSERT_EQ(items.size(), 4u);
  const int32_t expected[][2] = {
      {DIMOFS_X, 4}, {DIMOFS_Y, -3}, {DIMOFS_BUTTON1, 0x80}, {DIMOFS_BUTTON1, 0}};
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].Offset, expected[i][0]) << i;
    EXPECT_EQ(items[i].Data, expected[i][1]) << i;
    EXPECT_EQ(items[i].TimeStamp, 8) << i;
  }
  EXPECT_EQ(items[0].Sequence, items[1].Sequence) << "one movement, one sequence number";
  EXPECT_LT(items[1].Sequence, items[2].Sequence);
  EXPECT_TRUE(ReadMouse().empty()) << "read items are removed";
}

TEST_F(Input, TheMouseBufferKeepsTheNewestFifteen) {
  for (int32_t i = 1; i <= 20; ++i) Script().MouseMove(static_cast<uint32_t>(i), i, 0);
  PumpAt(30);
  EXPECT_EQ(callback.calls.size(), 20u);

  std::vector<DeviceItem> peeked(3);
  ASSERT_EQ(mouse->GetDeviceData(peeked, DIGDD_PEEK), 3);
  const auto first = ReadMouse(10);
  const auto rest = ReadMouse(10);
  ASSERT_EQ(first.size(), 10u);
  ASSERT_EQ(rest.size(), 5u) << "items beyond a read stay for the next one";
  EXPECT_EQ(peeked[0].Data, 6);
  EXPECT_EQ(first[0].Data, 6) << "the five oldest were dropped";
  EXPECT_EQ(rest.back().Data, 20);
}

TEST_F(Input, LosingTheFocusLosesTheMouseUntilItIsAcquiredAgain) {
  EXPECT_TRUE(Script().MouseCaptured()) << "an exclusive mouse is captured while acquired";
  Script().MouseMove(1, 5, 5);
  Script().FocusLost(2);
  Script().MouseMove(3, 5, 5);
  Script().KeyDown(4, kSpace);
  PumpAt(5);
  EXPECT_EQ(callback.calls, (std::vector<int32_t>{mouseEvent, mouseEvent, keyboardEvent}))
      << "a movement, then the loss; no movement while lost; the background keyboard still works";
  EXPECT_FALSE(Script().MouseCaptured());
  EXPECT_EQ(StatusOf([&] { ReadMouse(); }), status::kInputLost);
  EXPECT_EQ(StatusOf([&] { mouse->Acquire(); }), status::kAccessDenied);

  int focusGained = 0;
  machine.Window().OnFocusGained = [&] {
    ++focusGained;
    mouse->Acquire();
  };
  Script().FocusGained(6);
  Script().MouseMove(7, 1, 0);
  PumpAt(6);
  EXPECT_EQ(focusGained, 1);
  EXPECT_TRUE(Script().MouseCaptured());
  EXPECT_TRUE(ReadMouse().empty()) << "nothing from before the loss survives";
  PumpAt(7);
  EXPECT_EQ(ReadMouse().size(), 1u);

  mouse->Unacquire();
  EXPECT_FALSE(Script().MouseCaptured());
  EXPECT_EQ(StatusOf([&] { ReadMouse(); }), status::kNotAcquired);
}

TEST_F(Input, NotAcquiredDevicesNeitherReadNorSignal) {
  keyboard->Unacquire();
  Script().KeyDown(1, kQ);
  PumpAt(2);
  EXPECT_TRUE(callback.calls.empty());
  KeyboardState state;
  EXPECT_EQ(StatusOf([&] { keyboard->GetDeviceStateKeyboard(state); }), status::kNotAcquired);
  keyboard->Acquire();
  keyboard->GetDeviceStateKeyboard(state);
  EXPECT_EQ(state.Key[kQ], 0x80) << "the state follows the real keyboard";
}

TEST_F(Input, DestroyedEventsDropTheirPendingSignals) {
  Script().KeyDown(1, kQ);
  Script().MouseMove(1, 1, 1);
  Script().SetTime(1);
  // A callback that destroys the other event before its signal runs.
  struct Destroyer : DirectXEvent {
    void DXCallback(int32_t) override { dx->DestroyEvent(other); }
    DirectX* dx = nullptr;
    int32_t other = 0;
  } destroyer;
  destroyer.dx = &machine.Dx();
  destroyer.other = mouseEvent;
  const int32_t first = machine.Dx().CreateEvent(&destroyer);
  keyboard->SetEventNotification(first);
  machine.Window().DoEvents();
  EXPECT_TRUE(callback.calls.empty());
  EXPECT_EQ(StatusOf([&] { machine.Dx().DestroyEvent(mouseEvent); }), status::kInvalidArgument);
}

TEST_F(Input, DeviceSetupChecksItsArguments) {
  auto input = machine.Dx().DirectInputCreate();
  const WindowHandle window = machine.Window().Handle();
  EXPECT_EQ(StatusOf([&] { input->CreateDevice("GUID_Joystick"); }), status::kInvalidArgument);
  auto device = input->CreateDevice("GUID_SysKeyboard");
  EXPECT_EQ(StatusOf([&] { device->Acquire(); }), status::kInvalidArgument) << "no data format";
  EXPECT_EQ(StatusOf([&] { device->SetCommonDataFormat(DIFORMAT_MOUSE); }),
            status::kInvalidArgument);
  EXPECT_EQ(StatusOf([&] {
              device->SetCooperativeLevel(window,
                                          DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
            }),
            status::kInvalidArgument);
  EXPECT_EQ(StatusOf([&] { device->SetProperty("DIPROP_RANGE", PropDword{}); }),
            status::kInvalidArgument);
  EXPECT_EQ(StatusOf([&] { device->SetEventNotification(999); }), status::kInvalidArgument);
  EXPECT_EQ(StatusOf([&] { machine.Dx().CreateEvent(nullptr); }), status::kInvalidArgument);
}

TEST_F(Input, InjectedFailuresCanTargetOneDevice) {
  Script().FailOperation("Mouse.GetDeviceData", status::kGeneric);
  KeyboardState state;
  EXPECT_EQ(StatusOf([&] { keyboard->GetDeviceStateKeyboard(state); }), 0);
  EXPECT_EQ(StatusOf([&] { ReadMouse(); }), status::kGeneric);
  Script().FailOperation("DirectInputCreate", status::kGeneric);
  EXPECT_EQ(StatusOf([&] { machine.Dx().DirectInputCreate(); }), status::kGeneric);
}

}  // namespace
