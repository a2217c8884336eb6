"""A small single-shot detector and its export as a TensorFlow graph with the SSD detection output.

The graph is NHWC like the networks the recognisers were designed for: a 4 x 4 convolution of
stride 4 (pages need no finer detail to find bodies, margins and seals, and it keeps the network
fast), then strided 3 x 3 convolutions (explicit symmetric padding, so torch and the graph cut the
same pixels), prediction levels at chosen strides,
box encodings (y, x, h, w against fixed priors, variances 0.1 / 0.2), sigmoid class scores with
class 0 as background, and OpenCV's PriorBox and DetectionOutput nodes, which answer rows of
(image id, class, score, left, top, right, bottom) as fractions of the input.
"""

import numpy as np
import torch
import torch.nn as nn

import export

VARIANCE = (0.1, 0.1, 0.2, 0.2)


class Detector(nn.Module):
    def __init__(self, width, height, widths, levels, classes, strides=None):
        """levels: list of (backbone block index whose output feeds the level, [(w, h) prior sizes in px]).
        strides: per block after the stem (default 2 each); a stride-1 block widens the view of
        the next level without shrinking its grid."""
        super().__init__()
        self.width, self.height, self.classes = width, height, classes
        strides = list(strides) if strides else [2] * (len(widths) - 1)
        blocks, cin = [], 3
        for i, c in enumerate(widths):
            blocks.append(export.ConvBlock(cin, c, 4, 4, pad=0) if i == 0 else export.ConvBlock(cin, c, 3, strides[i - 1]))
            cin = c
        self.blocks = nn.ModuleList(blocks)
        self.levels = levels
        self.loc = nn.ModuleList()
        self.conf = nn.ModuleList()
        for index, sizes in levels:
            c = widths[index]
            self.loc.append(nn.Conv2d(c, 4 * len(sizes), 3, 1, 1))
            self.conf.append(nn.Conv2d(c, (classes + 1) * len(sizes), 3, 1, 1))
        # Objects are rare among the priors: class scores start near 1 % so that the many
        # background priors do not swamp the first steps of the focal loss.
        with torch.no_grad():
            for conf in self.conf:
                conf.bias.fill_(-4.6)

    def features(self, x):
        outs = []
        for b in self.blocks:
            x = b(x)
            outs.append(x)
        return outs

    def forward(self, x):
        """-> loc (N, P, 4) as (dy, dx, dh, dw), logits (N, P, classes + 1)."""
        outs = self.features(x)
        locs, confs = [], []
        for (index, sizes), lh, ch in zip(self.levels, self.loc, self.conf):
            f = outs[index]
            n = f.shape[0]
            locs.append(lh(f).permute(0, 2, 3, 1).reshape(n, -1, 4))
            confs.append(ch(f).permute(0, 2, 3, 1).reshape(n, -1, self.classes + 1))
        return torch.cat(locs, 1), torch.cat(confs, 1)

    def priors(self):
        """(P, 4) normalised (cx, cy, w, h) in the order of forward's predictions."""
        x = torch.zeros(1, 3, self.height, self.width)
        with torch.no_grad():
            outs = self.features(x)
        pri = []
        for index, sizes in self.levels:
            fh, fw = outs[index].shape[2:]
            for i in range(fh):
                for j in range(fw):
                    for (w, h) in sizes:
                        pri.append(((j + 0.5) / fw, (i + 0.5) / fh, w / self.width, h / self.height))
        return torch.tensor(pri, dtype=torch.float32)

    def export(self, out_graph, out_text, workdir, nms=0.45, keep=20, threshold=0.3):
        self.eval()
        values = export.Values()
        nodes = [{"name": "image_tensor", "op": "Placeholder", "inputs": [],
                  "attrs": [{"key": "dtype", "kind": "type", "value": "float"},
                            {"key": "shape", "kind": "shape", "value": [1, self.height, self.width, 3]}]}]

        def const(name, array, dtype="float", in_text=False):
            a = np.asarray(array, dtype=np.float32)
            nodes.append({"name": name, "op": "Const", "inputs": [], "attrs": [],
                          "const": dict(dtype=dtype, shape=list(a.shape), in_text=in_text, **values.add(a))})

        def conv(name, inp, w, b, stride, relu, pad=1):
            # torch OIHW -> TF HWIO; explicit symmetric padding then VALID.
            if pad:
                const(name + "/paddings", [[0, 0], [pad, pad], [pad, pad], [0, 0]], "int32")
                nodes.append({"name": name + "/pad", "op": "Pad", "inputs": [inp, name + "/paddings"],
                              "attrs": [{"key": "T", "kind": "type", "value": "float"}]})
                inp = name + "/pad"
            const(name + "/weights", np.transpose(w, (2, 3, 1, 0)))
            nodes.append({"name": name, "op": "Conv2D", "inputs": [inp, name + "/weights"],
                          "attrs": [{"key": "T", "kind": "type", "value": "float"},
                                    {"key": "data_format", "kind": "s", "value": "NHWC"},
                                    {"key": "padding", "kind": "s", "value": "VALID"},
                                    {"key": "strides", "kind": "ints", "value": [1, stride, stride, 1]}]})
            const(name + "/bias", b)
            nodes.append({"name": name + "/BiasAdd", "op": "BiasAdd", "inputs": [name, name + "/bias"],
                          "attrs": [{"key": "T", "kind": "type", "value": "float"},
                                    {"key": "data_format", "kind": "s", "value": "NHWC"}]})
            last = name + "/BiasAdd"
            if relu:
                nodes.append({"name": name + "/Relu", "op": "Relu", "inputs": [last],
                              "attrs": [{"key": "T", "kind": "type", "value": "float"}]})
                last = name + "/Relu"
            return last

        # The recogniser feeds 0..255 RGB; the network was trained on (x - 128) / 64.
        const("preprocess/scale", np.full((3,), 1.0 / 64.0))
        const("preprocess/shift", np.full((3,), -2.0))
        nodes.append({"name": "preprocess/mul", "op": "Mul", "inputs": ["image_tensor", "preprocess/scale"],
                      "attrs": [{"key": "T", "kind": "type", "value": "float"}]})
        nodes.append({"name": "preprocess/add", "op": "Add", "inputs": ["preprocess/mul", "preprocess/shift"],
                      "attrs": [{"key": "T", "kind": "type", "value": "float"}]})
        last, feats = "preprocess/add", []
        for i, b in enumerate(self.blocks):
            w, bias = export.fold(b.conv, b.bn)
            last = conv(f"block{i + 1}", last, w, bias, b.conv.stride[0], True, b.conv.padding[0])
            feats.append(last)
        const("concat/axis_flatten", np.array([-1.0]), "int32", in_text=True)
        locs, confs, priors = [], [], []
        for k, ((index, sizes), lh, ch) in enumerate(zip(self.levels, self.loc, self.conf)):
            lname = conv(f"BoxPredictor_{k}/BoxEncodingPredictor", feats[index], lh.weight.detach().numpy(),
                         lh.bias.detach().numpy(), 1, False)
            cname = conv(f"BoxPredictor_{k}/ClassPredictor", feats[index], ch.weight.detach().numpy(),
                         ch.bias.detach().numpy(), 1, False)
            for src, lst in ((lname, locs), (cname, confs)):
                nodes.append({"name": src + "/Flatten", "op": "Flatten", "inputs": [src], "attrs": []})
                lst.append(src + "/Flatten")
            nodes.append({"name": f"PriorBox_{k}", "op": "PriorBox", "inputs": [lname, "image_tensor"],
                          "attrs": [{"key": "flip", "kind": "b", "value": False},
                                    {"key": "clip", "kind": "b", "value": False},
                                    {"key": "width", "kind": "tensor", "value": [float(s[0]) for s in sizes]},
                                    {"key": "height", "kind": "tensor", "value": [float(s[1]) for s in sizes]},
                                    {"key": "variance", "kind": "tensor", "value": list(VARIANCE)}]})
            priors.append(f"PriorBox_{k}")

        def concat(name, inputs):
            nodes.append({"name": name, "op": "ConcatV2", "inputs": inputs + ["concat/axis_flatten"],
                          "attrs": [{"key": "N", "kind": "i", "value": len(inputs)},
                                    {"key": "T", "kind": "type", "value": "float"},
                                    {"key": "Tidx", "kind": "type", "value": "int32"}]})

        concat("BoxEncoding", locs)
        concat("ClassPredictor/concat", confs)
        nodes.append({"name": "ClassPredictor/concat/sigmoid", "op": "Sigmoid", "inputs": ["ClassPredictor/concat"],
                      "attrs": [{"key": "T", "kind": "type", "value": "float"}]})
        concat("PriorBox/concat", priors)
        nodes.append({"name": "detection_out", "op": "DetectionOutput",
                      "inputs": ["BoxEncoding", "ClassPredictor/concat/sigmoid", "PriorBox/concat"],
                      "attrs": [{"key": "num_classes", "kind": "i", "value": self.classes + 1},
                                {"key": "share_location", "kind": "b", "value": True},
                                {"key": "background_label_id", "kind": "i", "value": 0},
                                {"key": "nms_threshold", "kind": "f", "value": nms},
                                {"key": "top_k", "kind": "i", "value": 100},
                                {"key": "code_type", "kind": "s", "value": "CENTER_SIZE"},
                                {"key": "keep_top_k", "kind": "i", "value": keep},
                                {"key": "confidence_threshold", "kind": "f", "value": threshold},
                                {"key": "loc_pred_transposed", "kind": "b", "value": True}]})
        export.run_export({"format": "tf", "nodes": nodes}, values, out_graph, out_text, workdir)


def normalise(blob_rgb):
    """(N, 3, H, W) 0..255 RGB -> the network's input."""
    return blob_rgb / 64.0 - 2.0


def decode(loc, priors):
    """loc (P, 4) as (dy, dx, dh, dw) -> (P, 4) normalised (x1, y1, x2, y2)."""
    cx = priors[:, 0] + VARIANCE[0] * loc[:, 1] * priors[:, 2]
    cy = priors[:, 1] + VARIANCE[1] * loc[:, 0] * priors[:, 3]
    w = priors[:, 2] * torch.exp(VARIANCE[2] * loc[:, 3])
    h = priors[:, 3] * torch.exp(VARIANCE[3] * loc[:, 2])
    return torch.stack([cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2], 1)


def encode(boxes, priors):
    """Inverse of decode for matched ground-truth boxes (P, 4) normalised (x1, y1, x2, y2)."""
    cx, cy = (boxes[:, 0] + boxes[:, 2]) / 2, (boxes[:, 1] + boxes[:, 3]) / 2
    w, h = (boxes[:, 2] - boxes[:, 0]).clamp(min=1e-4), (boxes[:, 3] - boxes[:, 1]).clamp(min=1e-4)
    dx = (cx - priors[:, 0]) / (VARIANCE[0] * priors[:, 2])
    dy = (cy - priors[:, 1]) / (VARIANCE[1] * priors[:, 3])
    dw = torch.log(w / priors[:, 2]) / VARIANCE[2]
    dh = torch.log(h / priors[:, 3]) / VARIANCE[3]
    return torch.stack([dy, dx, dh, dw], 1)
