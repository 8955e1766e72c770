<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>Plate</name>
    <message>
        <source>第%1行</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>板 %1 第 %2 行</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (孔 %1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>: 供试品孔没有样品名, 而本板其他供试品孔有样品名</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>标准品</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>供试品</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>孔没有读数, 未用于计算</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>供试品 %1 </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>板 %1: %2的标示效价不一致 (第 %3 行 %4, 第 %5 行 %6)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>板 %1 没有标准品孔 (类型 std), 不能计算相对效价</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>板 %1 没有供试品孔 (类型 test), 不能计算相对效价</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>板 </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>说明: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>没有空白孔, 不能扣除本底</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>错误: 您输入的不是有效的数字格式 (%1), 文件没有保存.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>板 %1 有 %2 个标准孔, 数据表最多只能容纳 %3 个. 文件没有打开.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>错误: 本底输入框中的内容不是有效的数字格式 (扣除本底), 文件没有保存.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, 回收率 </source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Sheet</name>
    <message>
        <source>错误: 本底输入框中的内容不是有效的数字格式 (扣除本底)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Tool</name>
    <message>
        <source>标准品只有 %1 个, 少于模型的 %2 个参数</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>板号: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>    文件: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>拟合失败: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>拟合引擎: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>空白孔的均值不是有限的数</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>加权拟合时反应值不能为0 (板 %1, 孔 %2)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
