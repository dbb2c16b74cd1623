// The hub's parameter table: keys, defaults and the saved set, by id.

#include "Drak_ParamsManager.h"
#include "hub/node_link/NodeEntry.h"

#include "Drak_HubState.h"

#include <bitset>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>

namespace
{
// Keys are persisted in host state and preset files exactly as they stand, misspellings and the
// three doubled pairs (360/361, 362/363, 364/365) included.
const char* const parameterKeys[Drak_ParamsManager::numParameters] = {
    "IS CONNECTED", // 0
    "CONNECTED DEV SN", // 1
    "SHOULD BE CONNECTED", // 2
    "CAN UNDO", // 3
    "CAN REDO", // 4
    "CAN PASTE", // 5
    "IS MOUSE OVER EDITOR", // 6
    "EDITOR SIZE", // 7
    "SNAPSHOT VISIBLE", // 8
    "SELECTED PRESET", // 9
    "HINTS VISIBLE", // 10
    "HINT DESCRIPTION", // 11
    "AUTOMATABLE PARAM ID", // 12
    "NON AUTOMATABLE PARAM ID", // 13
    "AUDIO PROCESSOR SAMPLE RATE", // 14
    "SYSTEM EXT IO", // 15
    "SCREEN METER TYPE LEFT", // 16
    "SCREEN METER TYPE RiGHT", // 17
    "SCREEN BRIGHTNESS", // 18
    "CLOCK DATA SCR-L", // 19
    "CLOCK COUNTER SCR-L", // 20
    "CLOCK COLOUR SCR-L", // 21
    "CLOCK ALARM COLOUR SCR-L", // 22
    "CLOCK ALARM SCR-L", // 23
    "CLOCK DATA SCR-R", // 24
    "CLOCK COUNTER SCR-R", // 25
    "CLOCK COLOUR SCR-R", // 26
    "CLOCK ALARM COLOUR SCR-R", // 27
    "CLOCK ALARM SCR-R", // 28
    "KMRT CFG MODE SCR-L", // 29
    "KMRT CFG SD COLOR SCR-L", // 30
    "KMRT CFG SHOW OVERS SCR-L", // 31
    "KMRT CFG SHOW PEAKS SCR-L", // 32
    "KMRT CFG SHOW DBFS SCR-L", // 33
    "KMRT CFG ITUR SCR-L", // 34
    "KMRT CFG MODE SCR-R", // 35
    "KMRT CFG SD COLOR SCR-R", // 36
    "KMRT CFG SHOW OVERS SCR-R", // 37
    "KMRT CFG SHOW PEAKS SCR-R", // 38
    "KMRT CFG SHOW DBFS SCR-R", // 39
    "KMRT CFG ITUR SCR-R", // 40
    "KMRT DATA EXTRAS LEFT OVERS SCR-L", // 41
    "KMRT DATA EXTRAS RIGHT OVERS SCR-L", // 42
    "KMRT DATA EXTRAS LEFT WIDGET RMS SCR-L", // 43
    "KMRT DATA EXTRAS RIGHT WIDGET CREAST SCR-L", // 44
    "KMRT DATA PEAK LEVEL 0 SCR-L", // 45
    "KMRT DATA PEAK LEVEL 1 SCR-L", // 46
    "KMRT DATA RMS LEVEL 0 SCR-L", // 47
    "KMRT DATA RMS LEVEL 1 SCR-L", // 48
    "KMRT DATA PEAK HOLD LEVEL 0 SCR-L", // 49
    "KMRT DATA PEAK HOLD LEVEL 1 SCR-L", // 50
    "KMRT DATA PEAK HOLD LEVEL 2 SCR-L", // 51
    "KMRT DATA PEAK HOLD LEVEL 3 SCR-L", // 52
    "KMRT DATA CLIP 0 SCR-L", // 53
    "KMRT DATA CLIP 1 SCR-L", // 54
    "KMRT DATA CLIP 2 SCR-L", // 55
    "KMRT DATA CLIP 3 SCR-L", // 56
    "KMRT DATA EXTRAS LEFT OVERS SCR-R", // 57
    "KMRT DATA EXTRAS RIGHT OVERS SCR-R", // 58
    "KMRT DATA EXTRAS LEFT WIDGET RMS SCR-R", // 59
    "KMRT DATA EXTRAS RIGHT WIDGET CREAST SCR-R", // 60
    "KMRT DATA PEAK LEVEL 0 SCR-R", // 61
    "KMRT DATA PEAK LEVEL 1 SCR-R", // 62
    "KMRT DATA RMS LEVEL 0 SCR-R", // 63
    "KMRT DATA RMS LEVEL 1 SCR-R", // 64
    "KMRT DATA PEAK HOLD LEVEL 0 SCR-R", // 65
    "KMRT DATA PEAK HOLD LEVEL 1 SCR-R", // 66
    "KMRT DATA PEAK HOLD LEVEL 2 SCR-R", // 67
    "KMRT DATA PEAK HOLD LEVEL 3 SCR-R", // 68
    "KMRT DATA CLIP 0 SCR-R", // 69
    "KMRT DATA CLIP 1 SCR-R", // 70
    "KMRT DATA CLIP 2 SCR-R", // 71
    "KMRT DATA CLIP 3 SCR-R", // 72
    "LEVEL CFG 1 NAME 0", // 73
    "LEVEL CFG 1 NAME 1", // 74
    "LEVEL CFG 1 NAME 2", // 75
    "LEVEL CFG 1 NAME 3", // 76
    "LEVEL CFG 1 RGB 0", // 77
    "LEVEL CFG 1 RGB 1", // 78
    "LEVEL CFG 1 RGB 2", // 79
    "LEVEL CFG 1 RGB 3", // 80
    "LEVEL CFG 1 SCALE LABEL 0", // 81
    "LEVEL CFG 1 SCALE LABEL 1", // 82
    "LEVEL CFG 1 SCALE LABEL 2", // 83
    "LEVEL CFG 1 SCALE LABEL 3", // 84
    "LEVEL CFG 1 RMS 0", // 85
    "LEVEL CFG 1 RMS 1", // 86
    "LEVEL CFG 1 RMS 2", // 87
    "LEVEL CFG 1 RMS 3", // 88
    "LEVEL CFG 1 STEREO 0", // 89
    "LEVEL CFG 1 STEREO 1", // 90
    "LEVEL CFG 1 STEREO 2", // 91
    "LEVEL CFG 1 STEREO 3", // 92
    "LEVEL CFG 2 NAME 0", // 93
    "LEVEL CFG 2 NAME 1", // 94
    "LEVEL CFG 2 NAME 2", // 95
    "LEVEL CFG 2 NAME 3", // 96
    "LEVEL CFG 2 RGB 0", // 97
    "LEVEL CFG 2 RGB 1", // 98
    "LEVEL CFG 2 RGB 2", // 99
    "LEVEL CFG 2 RGB 3", // 100
    "LEVEL CFG 2 SCALE LABEL 0", // 101
    "LEVEL CFG 2 SCALE LABEL 1", // 102
    "LEVEL CFG 2 SCALE LABEL 2", // 103
    "LEVEL CFG 2 SCALE LABEL 3", // 104
    "LEVEL CFG 2 RMS 0", // 105
    "LEVEL CFG 2 RMS 1", // 106
    "LEVEL CFG 2 RMS 2", // 107
    "LEVEL CFG 2 RMS 3", // 108
    "LEVEL CFG 2 STEREO 0", // 109
    "LEVEL CFG 2 STEREO 1", // 110
    "LEVEL CFG 2 STEREO 2", // 111
    "LEVEL CFG 2 STEREO 3", // 112
    "LEVEL CFG 3 NAME 0", // 113
    "LEVEL CFG 3 NAME 1", // 114
    "LEVEL CFG 3 NAME 2", // 115
    "LEVEL CFG 3 NAME 3", // 116
    "LEVEL CFG 3 RGB 0", // 117
    "LEVEL CFG 3 RGB 1", // 118
    "LEVEL CFG 3 RGB 2", // 119
    "LEVEL CFG 3 RGB 3", // 120
    "LEVEL CFG 3 SCALE LABEL 0", // 121
    "LEVEL CFG 3 SCALE LABEL 1", // 122
    "LEVEL CFG 3 SCALE LABEL 2", // 123
    "LEVEL CFG 3 SCALE LABEL 3", // 124
    "LEVEL CFG 3 RMS 0", // 125
    "LEVEL CFG 3 RMS 1", // 126
    "LEVEL CFG 3 RMS 2", // 127
    "LEVEL CFG 3 RMS 3", // 128
    "LEVEL CFG 3 STEREO 0", // 129
    "LEVEL CFG 3 STEREO 1", // 130
    "LEVEL CFG 3 STEREO 2", // 131
    "LEVEL CFG 3 STEREO 3", // 132
    "LEVEL CFG 4 NAME 0", // 133
    "LEVEL CFG 4 NAME 1", // 134
    "LEVEL CFG 4 NAME 2", // 135
    "LEVEL CFG 4 NAME 3", // 136
    "LEVEL CFG 4 RGB 0", // 137
    "LEVEL CFG 4 RGB 1", // 138
    "LEVEL CFG 4 RGB 2", // 139
    "LEVEL CFG 4 RGB 3", // 140
    "LEVEL CFG 4 SCALE LABEL 0", // 141
    "LEVEL CFG 4 SCALE LABEL 1", // 142
    "LEVEL CFG 4 SCALE LABEL 2", // 143
    "LEVEL CFG 4 SCALE LABEL 3", // 144
    "LEVEL CFG 4 RMS 0", // 145
    "LEVEL CFG 4 RMS 1", // 146
    "LEVEL CFG 4 RMS 2", // 147
    "LEVEL CFG 4 RMS 3", // 148
    "LEVEL CFG 4 STEREO 0", // 149
    "LEVEL CFG 4 STEREO 1", // 150
    "LEVEL CFG 4 STEREO 2", // 151
    "LEVEL CFG 4 STEREO 3", // 152
    "LEVEL DATA 01 LEVEL SCR-L", // 153
    "LEVEL DATA 02 LEVEL SCR-L", // 154
    "LEVEL DATA 03 LEVEL SCR-L", // 155
    "LEVEL DATA 04 LEVEL SCR-L", // 156
    "LEVEL DATA 05 LEVEL SCR-L", // 157
    "LEVEL DATA 06 LEVEL SCR-L", // 158
    "LEVEL DATA 07 LEVEL SCR-L", // 159
    "LEVEL DATA 08 LEVEL SCR-L", // 160
    "LEVEL DATA 09 LEVEL SCR-L", // 161
    "LEVEL DATA 10 LEVEL SCR-L", // 162
    "LEVEL DATA 11 LEVEL SCR-L", // 163
    "LEVEL DATA 12 LEVEL SCR-L", // 164
    "LEVEL DATA 13 LEVEL SCR-L", // 165
    "LEVEL DATA 14 LEVEL SCR-L", // 166
    "LEVEL DATA 15 LEVEL SCR-L", // 167
    "LEVEL DATA 16 LEVEL SCR-L", // 168
    "LEVEL DATA 01 PEAK SCR-L", // 169
    "LEVEL DATA 02 PEAK SCR-L", // 170
    "LEVEL DATA 03 PEAK SCR-L", // 171
    "LEVEL DATA 04 PEAK SCR-L", // 172
    "LEVEL DATA 05 PEAK SCR-L", // 173
    "LEVEL DATA 06 PEAK SCR-L", // 174
    "LEVEL DATA 07 PEAK SCR-L", // 175
    "LEVEL DATA 08 PEAK SCR-L", // 176
    "LEVEL DATA 09 PEAK SCR-L", // 177
    "LEVEL DATA 10 PEAK SCR-L", // 178
    "LEVEL DATA 11 PEAK SCR-L", // 179
    "LEVEL DATA 12 PEAK SCR-L", // 180
    "LEVEL DATA 13 PEAK SCR-L", // 181
    "LEVEL DATA 14 PEAK SCR-L", // 182
    "LEVEL DATA 15 PEAK SCR-L", // 183
    "LEVEL DATA 16 PEAK SCR-L", // 184
    "LEVEL DATA 01 CLIP SCR-L", // 185
    "LEVEL DATA 02 CLIP SCR-L", // 186
    "LEVEL DATA 03 CLIP SCR-L", // 187
    "LEVEL DATA 04 CLIP SCR-L", // 188
    "LEVEL DATA 05 CLIP SCR-L", // 189
    "LEVEL DATA 06 CLIP SCR-L", // 190
    "LEVEL DATA 07 CLIP SCR-L", // 191
    "LEVEL DATA 08 CLIP SCR-L", // 192
    "LEVEL DATA 09 CLIP SCR-L", // 193
    "LEVEL DATA 10 CLIP SCR-L", // 194
    "LEVEL DATA 11 CLIP SCR-L", // 195
    "LEVEL DATA 12 CLIP SCR-L", // 196
    "LEVEL DATA 13 CLIP SCR-L", // 197
    "LEVEL DATA 14 CLIP SCR-L", // 198
    "LEVEL DATA 15 CLIP SCR-L", // 199
    "LEVEL DATA 16 CLIP SCR-L", // 200
    "LEVEL DATA 01 LEVEL SCR-R", // 201
    "LEVEL DATA 02 LEVEL SCR-R", // 202
    "LEVEL DATA 03 LEVEL SCR-R", // 203
    "LEVEL DATA 04 LEVEL SCR-R", // 204
    "LEVEL DATA 05 LEVEL SCR-R", // 205
    "LEVEL DATA 06 LEVEL SCR-R", // 206
    "LEVEL DATA 07 LEVEL SCR-R", // 207
    "LEVEL DATA 08 LEVEL SCR-R", // 208
    "LEVEL DATA 09 LEVEL SCR-R", // 209
    "LEVEL DATA 10 LEVEL SCR-R", // 210
    "LEVEL DATA 11 LEVEL SCR-R", // 211
    "LEVEL DATA 12 LEVEL SCR-R", // 212
    "LEVEL DATA 13 LEVEL SCR-R", // 213
    "LEVEL DATA 14 LEVEL SCR-R", // 214
    "LEVEL DATA 15 LEVEL SCR-R", // 215
    "LEVEL DATA 16 LEVEL SCR-R", // 216
    "LEVEL DATA 01 PEAK SCR-R", // 217
    "LEVEL DATA 02 PEAK SCR-R", // 218
    "LEVEL DATA 03 PEAK SCR-R", // 219
    "LEVEL DATA 04 PEAK SCR-R", // 220
    "LEVEL DATA 05 PEAK SCR-R", // 221
    "LEVEL DATA 06 PEAK SCR-R", // 222
    "LEVEL DATA 07 PEAK SCR-R", // 223
    "LEVEL DATA 08 PEAK SCR-R", // 224
    "LEVEL DATA 09 PEAK SCR-R", // 225
    "LEVEL DATA 10 PEAK SCR-R", // 226
    "LEVEL DATA 11 PEAK SCR-R", // 227
    "LEVEL DATA 12 PEAK SCR-R", // 228
    "LEVEL DATA 13 PEAK SCR-R", // 229
    "LEVEL DATA 14 PEAK SCR-R", // 230
    "LEVEL DATA 15 PEAK SCR-R", // 231
    "LEVEL DATA 16 PEAK SCR-R", // 232
    "LEVEL DATA 01 CLIP SCR-R", // 233
    "LEVEL DATA 02 CLIP SCR-R", // 234
    "LEVEL DATA 03 CLIP SCR-R", // 235
    "LEVEL DATA 04 CLIP SCR-R", // 236
    "LEVEL DATA 05 CLIP SCR-R", // 237
    "LEVEL DATA 06 CLIP SCR-R", // 238
    "LEVEL DATA 07 CLIP SCR-R", // 239
    "LEVEL DATA 08 CLIP SCR-R", // 240
    "LEVEL DATA 09 CLIP SCR-R", // 241
    "LEVEL DATA 10 CLIP SCR-R", // 242
    "LEVEL DATA 11 CLIP SCR-R", // 243
    "LEVEL DATA 12 CLIP SCR-R", // 244
    "LEVEL DATA 13 CLIP SCR-R", // 245
    "LEVEL DATA 14 CLIP SCR-R", // 246
    "LEVEL DATA 15 CLIP SCR-R", // 247
    "LEVEL DATA 16 CLIP SCR-R", // 248
    "LUFS RANGE SCR-L", // 249
    "LUFS RANGE SCR-R", // 250
    "LUFS TRUE PEAK SCR-L", // 251
    "LUFS TRUE PEAK SCR-R", // 252
    "LUFS MOMENTARY VALUE SCR-L", // 253
    "LUFS MOMENTARY VALUE SCR-R", // 254
    "LUFS SHORT-TERM VALUE SCR-L", // 255
    "LUFS SHORT-TERM VALUE SCR-R", // 256
    "LUFS LONG-TERM (INTEGRATED) SCR-L", // 257
    "LUFS LONG-TERM (INTEGRATED) SCR-R", // 258
    "LUFS LONG-TERM MIN VALUE SCR-L", // 259
    "LUFS LONG-TERM MIN VALUE SCR-R", // 260
    "LUFS LONG-TERM MAX VALUE SCR-L", // 261
    "LUFS LONG-TERM MAX VALUE SCR-R", // 262
    "LUFS OVER SHORT-TERM LIMIT SCR-L", // 263
    "LUFS OVER SHORT-TERM LIMIT SCR-R", // 264
    "LUFS UNDER SHORT-TERM LIMIT SCR-L", // 265
    "LUFS UNDER SHORT-TERM LIMIT SCR-R", // 266
    "LUFS MOMENTARY PEAK SCR-L", // 267
    "LUFS MOMENTARY PEAK SCR-R", // 268
    "LUFS DBTP PEAK SCR-L", // 269
    "LUFS DBTP PEAK SCR-R", // 270
    "LUFS MESSAGE A SCR-L", // 271
    "LUFS MESSAGE A SCR-R", // 272
    "LUFS MESSAGE B SCR-L", // 273
    "LUFS MESSAGE B SCR-R", // 274
    "LUFS NUMBERS COLOR SCR-L", // 275
    "LUFS NUMBERS COLOR SCR-R", // 276
    "LUFS WARNING COLOR SCR-L", // 277
    "LUFS WARNING COLOR SCR-R", // 278
    "LUFS INTEGRAL WARNING SCR-L", // 279
    "LUFS INTEGRAL WARNING SCR-R", // 280
    "LUFS UNIT SCR-L", // 281
    "LUFS UNIT SCR-R", // 282
    "LUFS EBU SCALE SCR-L", // 283
    "LUFS EBU SCALE SCR-R", // 284
    "LUFS SHOW RELATIVE VALUES [LU] SCR-L", // 285
    "LUFS SHOW RELATIVE VALUES [LU] SCR-R", // 286
    "LUFS TRUE PEAK WARNING SCR-L", // 287
    "LUFS TRUE PEAK WARNING SCR-R", // 288
    "LUFS SHOW LRA SCR-L", // 289
    "LUFS SHOW LRA SCR-R", // 290
    "LUFS ENABLE WARN MESSAGE SCR-L", // 291
    "LUFS ENABLE WARN MESSAGE SCR-R", // 292
    "RTA CFG SCALE SCR-L", // 293
    "RTA CFG RGB SCR-L", // 294
    "RTA CFG WARN RGB SCR-L", // 295
    "RTA CFG SD COLOR SCR-L", // 296
    "RTA CFG SHOW PEAKS SCR-L", // 297
    "RTA CFG MODE SCR-L", // 298
    "RTA CFG SCALE SCR-R", // 299
    "RTA CFG RGB SCR-R", // 300
    "RTA CFG WARN RGB SCR-R", // 301
    "RTA CFG SD COLOR SCR-R", // 302
    "RTA CFG SHOW PEAKS SCR-R", // 303
    "RTA CFG MODE SCR-R", // 304
    "RTA DATA 1 LEVEL/PEAK/CLIP/WARN", // 305
    "RTA DATA 2 LEVEL/PEAK/CLIP/WARN", // 306
    "RTA DATA 3 LEVEL/PEAK/CLIP/WARN", // 307
    "RTA DATA 4 LEVEL/PEAK/CLIP/WARN", // 308
    "CORR DATA 0 - SCR L", // 309
    "CORR DATA 1 - SCR L", // 310
    "CORR DATA 2 - SCR L", // 311
    "CORR DATA 3 - SCR L", // 312
    "CORR DATA 4 - SCR L", // 313
    "CORR DATA 5 - SCR L", // 314
    "CORR DATA 6 - SCR L", // 315
    "CORR DATA 7 - SCR L", // 316
    "CORR RGB SCR L", // 317
    "CORR WARN RGB SCR L", // 318
    "CORR PHASE SCR L", // 319
    "CORR SHOW PHASE SCR L", // 320
    "CORR SD COLOR SCR L", // 321
    "CORR DATA 0 - SCR R", // 322
    "CORR DATA 1 - SCR R", // 323
    "CORR DATA 2 - SCR R", // 324
    "CORR DATA 3 - SCR R", // 325
    "CORR DATA 4 - SCR R", // 326
    "CORR DATA 5 - SCR R", // 327
    "CORR DATA 6 - SCR R", // 328
    "CORR DATA 7 - SCR R", // 329
    "CORR RGB SCR R", // 330
    "CORR WARN RGB SCR R", // 331
    "CORR PHASE SCR R", // 332
    "CORR SHOW PHASE SCR R", // 333
    "CORR SD COLOR SCR R", // 334
    "VU CFG NAME 0 LEFT", // 335
    "VU CFG RGB 0 LEFT", // 336
    "VU CFG NAME 1 LEFT", // 337
    "VU CFG RGB 1 LEFT", // 338
    "VU CFG NAME 2 LEFT", // 339
    "VU CFG RGB 2 LEFT", // 340
    "VU CFG NAME 3 LEFT", // 341
    "VU CFG RGB 3 LEFT", // 342
    "VU CFG NAME 0 RIGHT", // 343
    "VU CFG RGB 0 RIGHT", // 344
    "VU CFG NAME 1 RIGHT", // 345
    "VU CFG RGB 1 RIGHT", // 346
    "VU CFG NAME 2 RIGHT", // 347
    "VU CFG RGB 2 RIGHT", // 348
    "VU CFG NAME 3 RIGHT", // 349
    "VU CFG RGB 3 RIGHT", // 350
    "VU CFG STYLE SCR LEFT", // 351
    "VU LEVEL 0 LEFT", // 352
    "VU LEVEL 1 LEFT", // 353
    "VU LEVEL 2 LEFT", // 354
    "VU LEVEL 3 LEFT", // 355
    "VU LEVEL 0 RIGHT", // 356
    "VU LEVEL 1 RIGHT", // 357
    "VU LEVEL 2 RIGHT", // 358
    "VU LEVEL 3 RIGHT", // 359
    "DORROUGH CFG NAME 0 RIGHT", // 360
    "DORROUGH CFG NAME 0 RIGHT", // 361
    "DORROUGH CFG RGB 0 RIGHT", // 362
    "DORROUGH CFG RGB 0 RIGHT", // 363
    "DORROUGH CFG TYPE 1 RIGHT", // 364
    "DORROUGH CFG TYPE 1 RIGHT", // 365
    "DORROUGH LEVEL - LOWER LEDS A - LEFT", // 366
    "DORROUGH LEVEL - HIGHER LEDS A - LEFT", // 367
    "DORROUGH LEVEL - LOWER LEDS B - LEFT", // 368
    "DORROUGH LEVEL - HIGHER LEDS B - LEFT", // 369
    "DORROUGH LEVEL - LOWER LEDS A - RIGHT", // 370
    "DORROUGH LEVEL - HIGHER LEDS A - RIGHT", // 371
    "DORROUGH LEVEL - LOWER LEDS B - RIGHT", // 372
    "DORROUGH LEVEL - HIGHER LEDS B - RIGHT", // 373
    "LUFS PLAY SCREEN-L", // 374
    "LUFS AUTO PLAY SCREEN-L", // 375
    "LUFS PROPERTY BUTTON SCREEN-L", // 376
    "LUFS TARGET SCREEN-L", // 377
    "LUFS SHORT MIN SCREEN-L", // 378
    "LUFS SHORT MAX SCREEN-L", // 379
    "LUFS DBTP LIMIT SCREEN-L", // 380
    "LUFS PLAY SCREEN-R", // 381
    "LUFS AUTO PLAY SCREEN-R", // 382
    "LUFS PROPERTY BUTTON SCREEN-R", // 383
    "LUFS TARGET SCREEN-R", // 384
    "LUFS SHORT MIN SCREEN-R", // 385
    "LUFS SHORT MAX SCREEN-R", // 386
    "LUFS DBTP LIMIT SCREEN-R", // 387
    "LUFS INTEGRATION TIME SCREEN-L", // 388
    "LUFS HOLD ALL WARNINGS SCREEN-L", // 389
    "LUFS INTEGRATION TIME SCREEN-R", // 390
    "LUFS HOLD ALL WARNINGS SCREEN-R", // 391
    "WINDOW K-METER PEAK HOLD TIME", // 392
    "VU1 REFERENCE SHIFT", // 393
    "VU2 REFERENCE SHIFT", // 394
    "PPM REFERENCE SHIFT", // 395
    "DBFS METER - SHOW HOLD PEAK NEEDLE", // 396
    "DBFS METER - SHOW RMS NEEDLE", // 397
    "DBFS METER - SHOW TEXT VALUES", // 398
    "DAW PLAYHEAD BAR POSITION IN QUARTER NOTES", // 399
    "DAW PLAYHEAD TIME POSITION IN SECONDS", // 400
    "CLOCK STOPPER START SCR-L", // 401
    "CLOCK STOPPER RESER SCR-L", // 402
    "CLOCK STOPPER START SCR-R", // 403
    "CLOCK STOPPER RESET SCR-R", // 404
    "SHM SLOT - K-METER - SCR-L", // 405
    "SHM SLOT - K-METER - SCR-R", // 406
    "SHM SLOT - LEVELS 1 - SCR-L", // 407
    "SHM SLOT - LEVELS 2 - SCR-L", // 408
    "SHM SLOT - LEVELS 3 - SCR-L", // 409
    "SHM SLOT - LEVELS 4 - SCR-L", // 410
    "SHM SLOT - LEVELS 5 - SCR-L", // 411
    "SHM SLOT - LEVELS 6 - SCR-L", // 412
    "SHM SLOT - LEVELS 7 - SCR-L", // 413
    "SHM SLOT - LEVELS 8 - SCR-L", // 414
    "SHM SLOT - LEVELS 1 - SCR-R", // 415
    "SHM SLOT - LEVELS 2 - SCR-R", // 416
    "SHM SLOT - LEVELS 3 - SCR-R", // 417
    "SHM SLOT - LEVELS 4 - SCR-R", // 418
    "SHM SLOT - LEVELS 5 - SCR-R", // 419
    "SHM SLOT - LEVELS 6 - SCR-R", // 420
    "SHM SLOT - LEVELS 7 - SCR-R", // 421
    "SHM SLOT - LEVELS 8 - SCR-R", // 422
    "SHM SLOT - LUFS A - SCR-L", // 423
    "SHM SLOT - LUFS B - SCR-L", // 424
    "SHM SLOT - LUFS A - SCR-R", // 425
    "SHM SLOT - LUFS B - SCR-R", // 426
    "SHM SLOT - RTA - SCR-L", // 427
    "SHM SLOT - RTA - SCR-R", // 428
    "SHM SLOT - CORRELATION S - SCR-L", // 429
    "SHM SLOT - CORRELATION S - SCR-R", // 430
    "SHM SLOT - CORRELATION M - SCR-L", // 431
    "SHM SLOT - CORRELATION M - SCR-R", // 432
    "SHM SLOT - CORRELATION L - SCR-L", // 433
    "SHM SLOT - CORRELATION L - SCR-R", // 434
    "SHM SLOT - QUADRO VU 1 - SCR-L", // 435
    "SHM SLOT - QUADRO VU 2 - SCR-L", // 436
    "SHM SLOT - QUADRO VU 3 - SCR-L", // 437
    "SHM SLOT - QUADRO VU 4 - SCR-L", // 438
    "SHM SLOT - QUADRO VU 1 - SCR-R", // 439
    "SHM SLOT - QUADRO VU 2 - SCR-R", // 440
    "SHM SLOT - QUADRO VU 3 - SCR-R", // 441
    "SHM SLOT - QUADRO VU 4 - SCR-R", // 442
    "SHM SLOT - DORROUGH - SCR-L", // 443
    "SHM SLOT - DORROUGH - SCR-R", // 444
    "SHOW METER CONTROLS", // 445
    "WINDOW METER WIDGET RMS IN", // 446
    "WINDOW METER WIDGET CREST FACTOR IN", // 447
    "ALWAYS SHOW WIDGET", // 448
    "OPEN AUDIO PLAYER", // 449
    "AUDITION ID", // 450
    "PEAK FALL RATE", // 451
    "PEAK FALL TIME", // 452
    "RESET LUFS TRIGGER - SCR L", // 453
    "RESET LUFS TRIGGER - SCR R", // 454
    "RESET LUFS TRUE PEAK TRIGGER - SCR L", // 455
    "RESET LUFS TRUE PEAK TRIGGER - SCR R", // 456
    "RESET LUFS MOMENTARY TRIGGER - SCR L", // 457
    "RESET LUFS MOMENTARY TRIGGER - SCR R", // 458
    "LEVEL 1 - RESET - SCR L", // 459
    "LEVEL 2 - RESET - SCR L", // 460
    "LEVEL 3 - RESET - SCR L", // 461
    "LEVEL 4 - RESET - SCR L", // 462
    "LEVEL 5 - RESET - SCR L", // 463
    "LEVEL 6 - RESET - SCR L", // 464
    "LEVEL 7 - RESET - SCR L", // 465
    "LEVEL 8 - RESET - SCR L", // 466
    "LEVEL 1 - RESET - SCR R", // 467
    "LEVEL 2 - RESET - SCR R", // 468
    "LEVEL 3 - RESET - SCR R", // 469
    "LEVEL 4 - RESET - SCR R", // 470
    "LEVEL 5 - RESET - SCR R", // 471
    "LEVEL 6 - RESET - SCR R", // 472
    "LEVEL 7 - RESET - SCR R", // 473
    "LEVEL 8 - RESET - SCR R", // 474
    "IS METER CHOOSER PANEL OPENED", // 475
    "K-METER NODE NAME - SCR L", // 476
    "K-METER NODE NAME - SCR R", // 477
    "LUFS NODE NAME - SCR L", // 478
    "LUFS NODE NAME - SCR R", // 479
    "RTA NODE NAME - SCR L", // 480
    "RTA NODE NAME - SCR R", // 481
    "CORR NODE NAME - SCR L", // 482
    "CORR NODE NAME - SCR R", // 483
    "K-METER NODE COLOUR - SCR L", // 484
    "K-METER NODE COLOUR - SCR R", // 485
    "LUFS NODE COLOUR - SCR L", // 486
    "LUFS NODE COLOUR - SCR R", // 487
    "RTA NODE COLOUR - SCR L", // 488
    "RTA NODE COLOUR - SCR R", // 489
    "CORR NODE COLOUR - SCR L", // 490
    "CORR NODE COLOUR - SCR R", // 491
    "VU SCREEN VARIANT (SINGLE/QUAD) - SCR L", // 492
    "VU SCREEN VARIANT (SINGLE/QUAD) - SCR R", // 493
    "CORRELATION SCREEN VARIANT (30/10/3) - SCR L", // 494
    "CORRELATION SCREEN VARIANT (30/10/3) - SCR R", // 495
    "LUFS SCREEN VARIANT (SMALL/LARGE) - SCR L", // 496
    "LUFS SCREEN VARIANT (SMALL/LARGE) - SCR R", // 497
    "DRAK CHOOSER LAYOUT BAR POSITION", // 498
    "DRAK CHOOSER SORT NODES BY NAME", // 499
    "DRAK VU TEXT VALUES - KEEP MAX", // 500
    "NODE ENTRY OF SINGLE VU", // 501
    "SCREEN METER TYPES ARRAY - SCR L", // 502
    "SCREEN METER TYPES ARRAY - SCR R", // 503
    "CLOCK TIME FORMAT 12/24 - SCR L", // 504
    "CLOCK TIME FORMAT 12/24 - SCR R", // 505
    "CLOCK DURATION OF THE SESSION SCR-L", // 506
    "CLOCK DURATION OF THE SESSION SCR-R", // 507
    "CLOCK ALARM THRESHOLD SCR-L", // 508
    "CLOCK ALARM THRESHOLD SCR-R", // 509
    "NE-SHM SLOT - SCR-L", // 510
    "NE-SHM SLOT - SCR-R", // 511
    "IS DRAK PREPARED TO PLAY", // 512
};

// Holds an inclusive span of ids, used by the default table and the saved set to name many ids at
// once, such as { 405, 444 } for forty node-entry slots.
struct IdRange
{
    int first;
    // The last id of the span, included in the span; the -1 default lets a brace list with one
    // number, like { 8 }, stand for that id alone.
    int last = -1; // -1: a single id

    // Gives the first id past the span so the loops can use `id < end()`. For { 3, 6 } it returns
    // 7, so ids 3 to 6 are visited; for { 8 } it returns 9, so only 8 is.
    int end() const noexcept { return (last < 0 ? first : last) + 1; }
};

// Selects how makeDefault builds an id's default value and how conformToParameter checks an
// incoming value for that id.
enum class DefaultKind : juce::uint8
{
    // The kind of any id that no assign call covers: makeDefault then yields an empty var, and
    // conformToParameter falls back to that empty var.
    unset,
    boolean,
    integer,
    // Stored in the same signed field as integers, so makeDefault's cast back to int returns the
    // full bit pattern.
    colour, // an int holding 32-bit ARGB: every bit pattern is a colour
    integer64,
    real,
    text,
    // A fixed nine-byte block; a stored value is accepted only if it has exactly that size.
    rtaScale,
    // A 45-byte block made of fifteen copies of one three-byte group; the size rule is the same as
    // for rtaScale.
    rtaBands,
    // Built by NodeEntry; accepted values go through a NodeEntry round trip.
    nodeEntry,
    // An array of zero ints whose length is taken from DefaultSpec::number.
    zeros,
    // Built from the wall-clock time at the moment the default is asked for, so this default can
    // differ between calls.
    localClock
};

// Describes one default as a kind plus whichever of the three payload fields that kind reads. The
// fields the kind does not read keep their zero or empty values.
struct DefaultSpec
{
    DefaultKind kind = DefaultKind::unset;
    juce::int64 number = 0; // integer value, or element count of an array of zeros
    double real = 0.0;
    // Points to a string literal with static lifetime; makeDefault copies it into a juce::String
    // each time.
    const char* text = "";
};

// Stores the bool as 1 or 0 in number, and makeDefault turns it back into a bool by testing
// against zero.
DefaultSpec boolean (bool b) { return { DefaultKind::boolean, b ? 1 : 0 }; }
DefaultSpec integer (juce::int64 i) { return { DefaultKind::integer, i }; }
// Casting to int32 first makes a pattern with the top bit set negative. For example, 0xff000000 is
// stored as -16777216, and the (int) cast in makeDefault returns the same bits.
DefaultSpec colour (juce::uint32 argb) { return { DefaultKind::colour, (juce::int32) argb }; }
DefaultSpec integer64 (juce::int64 i) { return { DefaultKind::integer64, i }; }
DefaultSpec real (double d) { return { DefaultKind::real, 0, d }; }
DefaultSpec text (const char* t) { return { DefaultKind::text, 0, 0.0, t }; }
// Used for kinds that need no payload, or, for zeros, to pass the element count as n.
DefaultSpec of (DefaultKind kind, juce::int64 n = 0) { return { kind, n }; }

// Builds a fixed array of numParameters DefaultSpec entries indexed by id. The entries start as
// unset and are filled by a series of assign calls, each giving one spec to a list of id ranges.
class DefaultTable
{
public:
    // Every assign call below goes through the overlap assertion in assign. Moving an id from one
    // group to another therefore means removing it from the old list as well, or a debug run will
    // stop at the assertion.
    DefaultTable()
    {
        // Bools that default to false, among them the connection flag (0), the undo, redo, paste
        // and mouse-over flags (3 to 6), the clip flags, the clock stopper ids (401 to 404), the
        // reset triggers (453 to 474) and 512.
        assign ({ { 0 },        { 3, 6 },     { 8 },        { 10 },       { 23 },       { 28 },
                  { 53, 56 },   { 69, 72 },   { 185, 200 }, { 233, 248 }, { 279 },      { 280 },
                  { 287, 292 }, { 321 },      { 334 },      { 375 },      { 382 },      { 389 },
                  { 391 },      { 401, 404 }, { 448 },      { 449 },      { 453, 474 }, { 512 } },
                boolean (false));
        // Bools that default to true, including "SHOULD BE CONNECTED" (2), the show and colour
        // flags of the K-meter, level and RTA screens, the dBFS needle and text toggles (396 to
        // 398) and the meter chooser panel flag (475).
        assign ({ { 2 },
                  { 30, 33 },
                  { 36, 39 },
                  { 89, 92 },
                  { 109, 112 },
                  { 129, 132 },
                  { 149, 152 },
                  { 285 },
                  { 286 },
                  { 296 },
                  { 297 },
                  { 302 },
                  { 303 },
                  { 320 },
                  { 333 },
                  { 396, 398 },
                  { 445 },
                  { 475 },
                  { 500 } },
                boolean (true));
        // Ints that default to zero: counters, modes, level data, limit flags, reference shifts,
        // screen variants 494 to 497 and the sort toggle (499).
        assign ({ { 1 },        { 15, 17 },   { 20 },       { 25 },       { 29 },       { 34 },
                  { 35 },       { 40, 42 },   { 57 },       { 58 },       { 81 },       { 85, 88 },
                  { 105, 108 }, { 121 },      { 125, 128 }, { 145, 148 }, { 153, 168 }, { 201, 216 },
                  { 263, 266 }, { 281 },      { 282 },      { 298 },      { 304 },      { 364 },
                  { 365 },      { 374 },      { 376 },      { 381 },      { 383 },      { 388 },
                  { 390 },      { 392, 395 }, { 450 },      { 452 },      { 494, 497 }, { 499 } },
                integer (0));
        // Ids 12 and 13, and the node name and colour ids 476 to 491, start at -1 rather than 0.
        assign ({ { 12 }, { 13 }, { 476, 491 } }, integer (-1));
        assign ({ { 283 }, { 284 }, { 451 }, { 504 }, { 505 } }, integer (1));
        assign ({ { 351 } }, integer (2));
        // The VU screen variants start at 4; in valueRanges the vuVariant range runs 0 to 4, so 4
        // is its top value.
        assign ({ { 492 }, { 493 } }, integer (4));
        assign ({ { 508 }, { 509 } }, integer (15));
        assign ({ { 18 } }, integer (50));
        // The session durations start at 480 and fall inside the 0 to 1440 range that valueRanges
        // gives clockSessionDuration.
        assign ({ { 506 }, { 507 } }, integer (480));
        assign ({ { 82 }, { 122 } }, integer (-6));
        assign ({ { 83 }, { 123 } }, integer (-12));
        assign ({ { 84 }, { 124 } }, integer (-18));
        assign ({ { 101 }, { 141 } }, integer (-24));
        assign ({ { 102 }, { 142 } }, integer (-30));
        assign ({ { 103 }, { 143 } }, integer (-36));
        assign ({ { 104 }, { 144 } }, integer (-42));
        // Colour defaults, each shared by the ids listed with it. The constants are kept exactly
        // as written, because colour values round-trip bit for bit.
        assign ({ { 21 }, { 26 }, { 336 }, { 346 } }, colour (0xff6fea1f));
        assign ({ { 22 },
                  { 27 },
                  { 77 },
                  { 97 },
                  { 117 },
                  { 137 },
                  { 277 },
                  { 278 },
                  { 295 },
                  { 301 },
                  { 318 },
                  { 331 },
                  { 338 },
                  { 344 },
                  { 362 },
                  { 363 } },
                colour (0xffef4206));
        assign ({ { 78 }, { 98 }, { 118 }, { 138 } }, colour (0xffece80e));
        assign ({ { 79 }, { 99 }, { 119 }, { 139 } }, colour (0xff0bafec));
        assign ({ { 80 }, { 100 }, { 120 }, { 140 }, { 342 }, { 348 } }, colour (0xffef07c3));
        assign ({ { 275 }, { 276 } }, colour (0xfff3c80c));
        assign ({ { 294 }, { 300 } }, colour (0xff26e853));
        assign ({ { 317 }, { 330 } }, colour (0xff362af0));
        assign ({ { 340 }, { 350 } }, colour (0xff0e8bef));
        // The two "CLOCK DATA" ids take their default from the local time when asked; see
        // makeDefault.
        assign ({ { 19 }, { 24 } }, of (DefaultKind::localClock));
        // Real defaults follow here, grouped by value; ranges such as 249 to 262 cover the LUFS
        // readouts of both screens.
        assign ({ { 44 }, { 60 }, { 249, 262 }, { 380 }, { 387 }, { 447 } }, real (0.0));
        assign ({ { 319 }, { 332 } }, real (0.5));
        assign ({ { 7 } }, real (1.0));
        assign ({ { 14 } }, real (44100.0));
        // The default is the float 0.3 widened to double, so it equals a value that went through
        // float storage, not the double literal 0.3.
        assign ({ { 498 } }, real ((double) 0.3f));
        assign ({ { 379 }, { 386 } }, real (-12.0));
        assign ({ { 377 }, { 384 } }, real (-23.0));
        assign ({ { 378 }, { 385 } }, real (-30.0));
        assign ({ { 43 }, { 59 } }, real (-70.0));
        assign ({ { 267, 270 }, { 352, 359 } }, real (-100.0));
        assign ({ { 45, 52 }, { 61, 68 }, { 446 } }, real (-120.0));
        assign ({ { 366, 373 } }, real (-180.0));
        assign ({ { 169, 184 }, { 217, 232 } }, real (-200.0));
        // Both correlation screens' data ids, eight each, start from the same 64-bit constant;
        // conformToParameter keeps int and int64 values for these ids as they are.
        assign ({ { 309, 316 }, { 322, 329 } }, integer64 (0x2589625896LL));
        // The hint description starts empty, and conformToParameter accepts only strings for it.
        assign ({ { 11 } }, text (""));
        assign ({ { 73, 76 }, { 93, 96 }, { 113, 116 }, { 133, 136 } }, text ("---"));
        assign ({ { 9 } }, text ("Default"));
        assign ({ { 271 }, { 272 } }, text ("00:00:00:0"));
        assign ({ { 273 }, { 274 } }, text ("READY"));
        assign ({ { 335 } }, text ("TRACK 1"));
        assign ({ { 337 } }, text ("TRACK 2"));
        assign ({ { 339 } }, text ("TRACK 3"));
        assign ({ { 341 } }, text ("TRACK 4"));
        assign ({ { 343 } }, text ("TRACK 5"));
        assign ({ { 345 } }, text ("TRACK 6"));
        assign ({ { 347 } }, text ("TRACK 7"));
        assign ({ { 349 } }, text ("TRACK 8"));
        // Ids 360 and 361 share one key in parameterKeys but have different defaults here.
        assign ({ { 360 } }, text ("Dorrough L"));
        assign ({ { 361 } }, text ("Dorrough R"));
        assign ({ { 293 }, { 299 } }, of (DefaultKind::rtaScale));
        assign ({ { 305, 308 } }, of (DefaultKind::rtaBands));
        // Every shared-memory slot id (405 to 444), the single-VU node entry (501) and the two NE
        // slots (510, 511) start from the same NodeEntry default.
        assign ({ { 405, 444 }, { 501 }, { 510 }, { 511 } }, of (DefaultKind::nodeEntry));
        // The playhead position defaults to an array of four zeros, and the time position on the
        // next line to five.
        assign ({ { 399 } }, of (DefaultKind::zeros, 4));
        assign ({ { 400 } }, of (DefaultKind::zeros, 5));
        // Each screen's meter-type array starts with one zero element.
        assign ({ { 502 }, { 503 } }, of (DefaultKind::zeros, 1));
    }

    // Does no bounds check. conformToParameter and getDefaultValue call isValidId before indexing,
    // so other callers must pass an id from 0 to numParameters - 1.
    const DefaultSpec& operator[] (int id) const noexcept { return specs[(size_t) id]; }

private:
    // Writes spec into every id of every range. Ranges are inclusive, and ids must be valid,
    // because specs is indexed without a check.
    void assign (std::initializer_list<IdRange> ranges, const DefaultSpec& spec)
    {
        for (const auto& range : ranges)
        {
            for (int id = range.first; id < range.end(); ++id)
            {
                // The check is active only where jassert is compiled in, so an id listed in two
                // assign calls is caught in debug runs.
                jassert (specs[(size_t) id].kind == DefaultKind::unset); // every id has one default
                specs[(size_t) id] = spec;
            }
        }
    }

    // Value-initialised to unset, so any id no assign call reaches keeps the unset kind.
    std::array<DefaultSpec, Drak_ParamsManager::numParameters> specs;
};

// Returns a single shared table built on first use. The local static makes that construction
// happen once, even if the first calls come from several threads, as C++ guarantees.
const DefaultTable& defaultTable()
{
    static const DefaultTable table;
    return table;
}

// Turns a spec into a fresh var. localTime is read only by the localClock kind; every other kind
// gives the same value for any time.
juce::var makeDefault (const DefaultSpec& spec, const juce::Time& localTime)
{
    switch (spec.kind)
    {
        case DefaultKind::boolean:
            // The comparison yields a bool, so the var holds a bool rather than the int 0 or 1.
            return spec.number != 0;
        case DefaultKind::integer:
        case DefaultKind::colour:
            // Colours come back as the signed int holding the same bits, such as -16777216 for
            // 0xff000000.
            return (int) spec.number;
        case DefaultKind::integer64:
            return (juce::int64) spec.number;
        case DefaultKind::real:
            return spec.real;
        case DefaultKind::text:
            return juce::String (spec.text);
        case DefaultKind::localClock:
            // Packs the hour into the bits above the low byte and the minute into the low byte. At
            // 14:05 the result is 14 × 256 + 5 = 3589.
            return (localTime.getHours() << 8) | localTime.getMinutes();
        case DefaultKind::rtaScale:
        {
            // The size of this block, nine bytes, is what conformToParameter checks stored RTA
            // scale values against.
            static const juce::uint8 bytes[] = { 0x00, 0xf4, 0xe8, 0xdc, 0xd0, 0xc4, 0xb8, 0xac, 0xa0 };
            return juce::var (juce::MemoryBlock (bytes, sizeof (bytes)));
        }
        case DefaultKind::rtaBands:
        {
            juce::MemoryBlock block;
            // Fifteen groups of three bytes give a 45-byte block, the only size conformToParameter
            // keeps for ids 305 to 308.
            for (int i = 0; i < 15; ++i)
            {
                static const juce::uint8 triple[] = { 0x8f, 0x1f, 0x03 };
                block.append (triple, sizeof (triple));
            }
            return juce::var (std::move (block));
        }
        case DefaultKind::nodeEntry:
            // The default comes from NodeEntry, so its size also sets the size conformToParameter
            // requires for slot values.
            return juce::NodeEntry::defaultVar();
        case DefaultKind::zeros:
        {
            juce::Array<juce::var> zeros;
            // The element count comes from spec.number: four zeros for id 399, five for 400 and
            // one for 502 and 503.
            for (int i = 0; i < (int) spec.number; ++i)
                zeros.add (0);
            return zeros;
        }
        case DefaultKind::unset:
            // Only ids left out of every assign call reach this, and they get an empty var.
            break;
    }

    return {};
}

// Builds the set of ids written to and read from saved state; isSavedInState keeps one copy of it.
// Ids outside these ranges are skipped by applySavedParameter unless they are transient controls
// reset to their defaults.
std::bitset<Drak_ParamsManager::numParameters> makeSavedSet()
{
    // Inclusive ranges, like those of the default table. Overlaps would do no harm here, since
    // setting a bit twice changes nothing.
    const std::initializer_list<IdRange> ranges {
        { 7, 10 },    { 14 },       { 18 },       { 23 },       { 28, 40 },   { 73, 152 },  { 249, 270 },
        { 275, 293 }, { 296, 299 }, { 302, 304 }, { 317 },      { 318 },      { 320 },      { 321 },
        { 330 },      { 331 },      { 333, 351 }, { 360, 365 }, { 375, 380 }, { 382, 398 }, { 401 },
        { 403 },      { 407, 422 }, { 435, 442 }, { 445, 448 }, { 450, 452 }, { 475 },      { 494, 511 }
    };

    std::bitset<Drak_ParamsManager::numParameters> saved;
    // Marks each id of each range; for { 28, 40 }, bits 28 to 40 are set, thirteen in all.
    for (const auto& range : ranges)
        for (int id = range.first; id < range.end(); ++id)
            saved.set ((size_t) id);

    return saved;
}

// The per-user settings, also kept in the settings file.
constexpr int settingsFileIds[] = { Drak_ParamId::editorSize,
                                    Drak_ParamId::hintsVisible,
                                    Drak_ParamId::clockColour.left,
                                    Drak_ParamId::clockAlarmColour.left,
                                    Drak_ParamId::clockColour.right,
                                    Drak_ParamId::clockAlarmColour.right,
                                    Drak_ParamId::chooserLayoutBarPosition,
                                    Drak_ParamId::clockTimeFormat.left,
                                    Drak_ParamId::clockTimeFormat.right };

/** The ranges the screens and the hardware give numbers; other numbers take any value of their
    kind. A choice whose other values keep a meaning of their own (VU style, screen variants, the
    LED-bar type) has no range here. */
struct ValueRange
{
    // The lookup matches an id against either member, so a setting with one id lists it twice, as
    // screenBrightness does.
    Drak_ParamId::Pair ids; // both screens' ids, or one id twice
    // Inclusive bounds that conformToParameter clamps to, for integer and real kinds only.
    double min, max;
    // Returned by getValueStep for callers; conformToParameter clamps only and does not snap to
    // the step.
    double step = 0.0; // 0: any value of the range
};

namespace Id = Drak_ParamId;

// Scanned from the top by getValueRange and getValueStep, and the first entry that holds the id
// wins, so an id should appear in only one entry.
constexpr ValueRange valueRanges[] = {
    { { Id::screenBrightness, Id::screenBrightness }, 0.0, 100.0 }, // percent
    { Id::kMeterMode, 0.0, 2.0 }, // K-12, K-14, K-20
    { Id::kMeterItur, 0.0, 1.0 }, // ITU-R weighting off, on
    { Id::correlationPhase, 0.0, 1.0 }, // correlation mapped from -1..+1
    { Id::lufsPropertyButton, 0.0, 4.0 },
    { Id::lufsTarget, -33.0, -9.0, 0.1 },
    { Id::lufsShortMin, -90.0, -15.0, 0.1 },
    { Id::lufsShortMax, -36.0, -12.0, 0.1 },
    { Id::lufsTruePeakLimit, -8.0, 0.0, 0.1 },
    { Id::lufsIntegrationTime, 0.0, 2.0 }, // 5, 20, 45 s
    { Id::vuVariant, 0.0, 4.0 }, // single VU 1..4, quad VU
    { Id::clockTimeFormat, 0.0, 1.0 }, // 12-hour, 24-hour clock
    { Id::clockSessionDuration, 0.0, 1440.0 }, // minutes
    { Id::clockAlarmThreshold, 0.0, 1440.0, 5.0 }, // lead in minutes
};

// Picks the clamp bounds for an id: its valueRanges entry if it has one, or else the full span of
// its kind, which the caller passes in as kindMin and kindMax.
std::pair<double, double> rangeOf (int id, double kindMin, double kindMax)
{
    // An id with an entry always gets that entry's bounds, even if they are narrower than the kind
    // would allow.
    if (const auto range = Drak_ParamsManager::getValueRange (id))
        return { range->getStart(), range->getEnd() };

    return { kindMin, kindMax };
}

/** A finite number (bool excluded: it is a kind of its own), or nothing. */
std::optional<double> finiteNumber (const juce::var& value)
{
    // Excludes bools, strings, arrays and binary data, so only real numbers reach the numeric
    // clamps.
    if (value.isInt() || value.isInt64() || value.isDouble())
    {
        const auto d = (double) value;
        // Drops NaN and infinity, so a stored NaN falls back to the default instead of being
        // clamped to a bound.
        if (std::isfinite (d))
            return d;
    }

    return std::nullopt;
}

// Used by every public lookup here before the default table or parameterKeys is indexed.
bool isValidId (int id) noexcept { return id >= 0 && id < Drak_ParamsManager::numParameters; }
} // namespace

//==============================================================================
std::optional<juce::Range<double>> Drak_ParamsManager::getValueRange (int id)
{
    // Returns the range of the first entry whose left or right id matches, and no range for any id
    // without an entry.
    for (const auto& range : valueRanges)
        if (range.ids.left == id || range.ids.right == id)
            return juce::Range<double> (range.min, range.max);

    return std::nullopt;
}

double Drak_ParamsManager::getValueStep (int id)
{
    // Gives 0 both for ids with no entry and for entries that set no step; callers cannot tell
    // these two cases apart.
    for (const auto& range : valueRanges)
        if (range.ids.left == id || range.ids.right == id)
            return range.step;

    return 0.0;
}

// Makes a value from saved state or elsewhere fit the kind in the default table: it keeps the
// value, coerces or clamps it, or replaces it with the default. An id outside the table comes back
// untouched.
juce::var Drak_ParamsManager::conformToParameter (int id, const juce::var& value)
{
    if (! isValidId (id))
        return value;

    const auto& spec = defaultTable()[id];
    // The default is computed only on the paths that need it; for the clock ids it reads the
    // current time.
    const auto fallback = [id] { return getDefaultValue (id); };
    const auto number = finiteNumber (value);

    switch (spec.kind)
    {
        case DefaultKind::boolean:
            // A real bool is kept as it is, so no conversion is needed.
            if (value.isBool())
                return value;
            // Numbers are clamped to 0 to 1 and compared with 0.5: 0.7 gives true, 0.49 false, 7
            // true and -2 false.
            if (number)
                return juce::jlimit (0.0, 1.0, *number) >= 0.5;
            return fallback();

        case DefaultKind::integer:
        case DefaultKind::localClock:
        {
            // Non-numbers, bools included, go back to the default, since finiteNumber rejects
            // bools.
            if (! number)
                return fallback();

            // Clamping to the int limits before rounding keeps the later (int) cast within range
            // for huge stored numbers.
            const auto [low, high] = rangeOf (id,
                                              (double) std::numeric_limits<int>::min(),
                                              (double) std::numeric_limits<int>::max());
            // Rounds half away from zero after clamping. With a 0 to 100 range, 150.4 gives 100
            // and 37.5 gives 38.
            return (int) std::round (juce::jlimit (low, high, *number));
        }

        case DefaultKind::colour:
            // 64-bit and double forms wrap to the 32-bit pattern, as colours are stored unsigned
            if (const auto argb = Drak_HubState::toInt32 (value); argb && ! value.isBool())
                return *argb;
            return fallback();

        case DefaultKind::integer64:
            // Int and int64 values are widened or kept without clamping.
            if (value.isInt() || value.isInt64())
                return (juce::int64) value;
            // Doubles are clamped to ±9e18, inside the int64 limits of about ±9.22e18, so the cast
            // cannot overflow; 1e19 becomes 9e18.
            if (number)
                return (juce::int64) juce::jlimit (-9.0e18, 9.0e18, *number);
            return fallback();

        case DefaultKind::real:
        {
            if (! number)
                return fallback();

            const auto [low, high] =
                rangeOf (id, std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max());
            // With a -33 to -9 range, -40 gives -33, while -23.07 stays as it is because the step
            // is not applied.
            return juce::jlimit (low, high, *number);
        }

        case DefaultKind::text:
            // Any non-string, even a number, is replaced by the id's default text.
            return value.isString() ? value : fallback();

        case DefaultKind::rtaScale:
        case DefaultKind::rtaBands:
        case DefaultKind::nodeEntry:
        {
            // A null pointer here means the value holds no binary data, which covers strings,
            // numbers and arrays.
            const auto* block = value.getBinaryData();
            // A default-constructed time is passed, since none of these three kinds reads the
            // time.
            const auto expected = makeDefault (spec, juce::Time());
            // Only the size is compared, not the content. A 44-byte value for an RTA band id is
            // replaced by the 45-byte default, and a 45-byte value is kept whatever its bytes are.
            if (block == nullptr || block->getSize() != expected.getBinaryData()->getSize())
                return expected;

            // Slot values go through a NodeEntry round trip; scale and band blocks pass through as
            // they were given.
            return spec.kind == DefaultKind::nodeEntry ? juce::NodeEntry::fromVar (value).toVar() : value;
        }

        case DefaultKind::zeros:
            // the elements are the rules' to check (the screen types)
            return value.isArray() ? value : fallback();

        case DefaultKind::unset:
            break;
    }

    // Reached only for unset ids, which get the empty var their default produces.
    return fallback();
}

juce::var Drak_ParamsManager::getDefaultValue (int id)
{
    // Uses the current time, so ids 19 and 24 get the time of this call; pass a fixed time to the
    // overload for repeatable results.
    return getDefaultValue (id, juce::Time::getCurrentTime());
}

juce::var Drak_ParamsManager::getDefaultValue (int id, const juce::Time& localTime)
{
    // An invalid id gives the int -1, not an empty var, which callers should keep in mind when
    // they test the result.
    if (! isValidId (id))
        return -1;

    return makeDefault (defaultTable()[id], localTime);
}

bool Drak_ParamsManager::isSavedInState (int id)
{
    // The set is built on the first call and then shared; ids outside 0 to numParameters - 1 are
    // never reported as saved.
    static const auto saved = makeSavedSet();
    return isValidId (id) && saved.test ((size_t) id);
}

bool Drak_ParamsManager::isSettingsFileParameter (int id)
{
    // A linear scan of the nine ids in settingsFileIds. applySavedParameter skips these ids when a
    // settings file is present.
    for (auto settingsId : settingsFileIds)
        if (settingsId == id)
            return true;

    return false;
}

juce::String Drak_ParamsManager::getKey (int id)
{
    // Returns an empty string for an invalid id, so it never reads outside parameterKeys.
    return isValidId (id) ? juce::String (parameterKeys[id]) : juce::String();
}

int Drak_ParamsManager::findIdForKey (const juce::String& key)
{
    // Matching is exact and case-sensitive, and the first match wins, so each doubled key finds
    // the lower id: 360, 362 or 364. An unknown key gives -1.
    for (int id = 0; id < numParameters; ++id)
        if (key == parameterKeys[id])
            return id;

    return -1;
}

juce::Identifier Drak_ParamsManager::getSettingsPropertyName (int id)
{
    // Only spaces become underscores, so "EDITOR SIZE" becomes "EDITOR_SIZE", while other
    // characters such as '-' and '/' stay as they are.
    return getKey (id).replaceCharacter (' ', '_');
}
