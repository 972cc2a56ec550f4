// The JPEG structure scan, which the engine's media library keeps.
#pragma once

#include "jpeg_stream_scan.h"

using JpegShape = media::JpegShape;
using JpegScan = media::JpegScan;
