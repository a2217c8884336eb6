"""Hands trained torch networks to network_export (C++), which writes the recognisers' formats."""

import json
import os
import subprocess

import numpy as np
import torch
import torch.nn as nn

HERE = os.path.dirname(os.path.abspath(__file__))


def exporter():
    """The network_export program of a build of this repository (PT_BUILD_DIR or ./build)."""
    build = os.environ.get("PT_BUILD_DIR", os.path.join(HERE, "..", "..", "build"))
    return os.path.join(build, "tools", "train", "network_export")


class Values:
    def __init__(self):
        self.parts, self.count = [], 0

    def add(self, array):
        a = np.ascontiguousarray(np.asarray(array, dtype=np.float32).ravel())
        run = {"offset": self.count, "count": int(a.size)}
        self.parts.append(a)
        self.count += a.size
        return run

    def write(self, path):
        np.concatenate(self.parts).astype("<f4").tofile(path)


def fold(conv, bn):
    """Convolution weights and bias with the batch normalisation folded in."""
    w = conv.weight.detach().double()
    b = conv.bias.detach().double() if conv.bias is not None else torch.zeros(w.shape[0], dtype=torch.float64)
    if bn is None:
        return w.float().numpy(), b.float().numpy()
    g = bn.weight.detach().double() / torch.sqrt(bn.running_var.double() + bn.eps)
    w = w * g.view(-1, 1, 1, 1)
    b = (b - bn.running_mean.double()) * g + bn.bias.detach().double()
    return w.float().numpy(), b.float().numpy()


def run_export(description, values, out_weights, out_text, workdir):
    os.makedirs(workdir, exist_ok=True)
    js, vb = os.path.join(workdir, "network.json"), os.path.join(workdir, "network.bin")
    with open(js, "w") as f:
        json.dump(description, f)
    values.write(vb)
    os.makedirs(os.path.dirname(out_weights), exist_ok=True)
    subprocess.run([exporter(), js, vb, out_weights, out_text], check=True)


def export_caffe_classifier(blocks, fc, name, width, height, out_weights, out_text, workdir):
    """blocks: list of (conv, bn) followed by ReLU; then global average pooling, fc, softmax."""
    values = Values()
    text = [f'name: "{name}"\ninput: "data"\ninput_shape {{ dim: 1 dim: 3 dim: {height} dim: {width} }}\n']
    layers, bottom = [], "data"
    for i, (conv, bn) in enumerate(blocks):
        w, b = fold(conv, bn)
        lname = f"conv{i + 1}"
        k, s, p = conv.kernel_size[0], conv.stride[0], conv.padding[0]
        group = conv.groups
        text.append(f'layer {{\n  name: "{lname}"\n  type: "Convolution"\n  bottom: "{bottom}"\n  top: "{lname}"\n'
                    f'  convolution_param {{ num_output: {w.shape[0]} kernel_size: {k} stride: {s} pad: {p}'
                    + (f' group: {group}' if group > 1 else '') + ' }\n}\n')
        text.append(f'layer {{\n  name: "{lname}_relu"\n  type: "ReLU"\n  bottom: "{lname}"\n  top: "{lname}"\n}}\n')
        layers.append({"name": lname, "type": "Convolution",
                       "blobs": [dict(shape=list(w.shape), **values.add(w)), dict(shape=[w.shape[0]], **values.add(b))]})
        bottom = lname
    text.append(f'layer {{\n  name: "pool"\n  type: "Pooling"\n  bottom: "{bottom}"\n  top: "pool"\n'
                '  pooling_param { pool: AVE global_pooling: true }\n}\n')
    w, b = fc.weight.detach().numpy(), fc.bias.detach().numpy()
    text.append(f'layer {{\n  name: "fc"\n  type: "InnerProduct"\n  bottom: "pool"\n  top: "fc"\n'
                f'  inner_product_param {{ num_output: {w.shape[0]} }}\n}}\n')
    layers.append({"name": "fc", "type": "InnerProduct",
                   "blobs": [dict(shape=list(w.shape), **values.add(w)), dict(shape=[w.shape[0]], **values.add(b))]})
    text.append('layer {\n  name: "prob"\n  type: "Softmax"\n  bottom: "fc"\n  top: "prob"\n}\n')
    run_export({"format": "caffe", "name": name, "prototxt": "".join(text), "layers": layers}, values,
               out_weights, out_text, workdir)


class ConvBlock(nn.Module):
    def __init__(self, cin, cout, k=3, s=2, groups=1, pad=None):
        super().__init__()
        self.conv = nn.Conv2d(cin, cout, k, s, k // 2 if pad is None else pad, groups=groups, bias=False)
        self.bn = nn.BatchNorm2d(cout)

    def forward(self, x):
        return torch.relu(self.bn(self.conv(x)))


class SmallClassifier(nn.Module):
    """Plain strided convolutions, global average pooling, one dense layer."""

    def __init__(self, widths, strides, classes, first_kernel=3):
        super().__init__()
        blocks, cin = [], 3
        for i, (c, s) in enumerate(zip(widths, strides)):
            blocks.append(ConvBlock(cin, c, first_kernel if i == 0 else 3, s))
            cin = c
        self.blocks = nn.ModuleList(blocks)
        self.fc = nn.Linear(cin, classes)

    def forward(self, x):
        for b in self.blocks:
            x = b(x)
        return self.fc(x.mean(dim=(2, 3)))

    def export(self, name, width, height, out_weights, out_text, workdir):
        self.eval()
        export_caffe_classifier([(b.conv, b.bn) for b in self.blocks], self.fc, name, width, height,
                                out_weights, out_text, workdir)
