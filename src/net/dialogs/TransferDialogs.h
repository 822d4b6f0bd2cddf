#pragma once

// The download and upload dialogs.
