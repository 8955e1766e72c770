<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>Acceptance</name>
    <message>
        <source>自动选择: </source>
        <translation>自动选择: </translation>
    </message>
</context>
<context>
    <name>CsvHeading</name>
    <message>
        <source>file</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>plate</source>
        <translation>板号</translation>
    </message>
    <message>
        <source>well</source>
        <translation>孔位</translation>
    </message>
    <message>
        <source>kind</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>sample</source>
        <translation>样品名</translation>
    </message>
    <message>
        <source>dose</source>
        <translation>剂量</translation>
    </message>
    <message>
        <source>response</source>
        <translation>反应值</translation>
    </message>
    <message>
        <source>dilution</source>
        <translation>稀释倍数</translation>
    </message>
    <message>
        <source>excluded</source>
        <translation>排除</translation>
    </message>
    <message>
        <source>fitted</source>
        <translation>拟合值</translation>
    </message>
    <message>
        <source>back_calculated</source>
        <translation>回算浓度</translation>
    </message>
    <message>
        <source>recovery</source>
        <translation>回收率</translation>
    </message>
    <message>
        <source>concentration</source>
        <translation>样品浓度</translation>
    </message>
    <message>
        <source>ci_low</source>
        <translation>置信下限</translation>
    </message>
    <message>
        <source>ci_high</source>
        <translation>置信上限</translation>
    </message>
    <message>
        <source>pi_low</source>
        <translation>预测下限</translation>
    </message>
    <message>
        <source>pi_high</source>
        <translation>预测上限</translation>
    </message>
    <message>
        <source>cv</source>
        <translation>CV</translation>
    </message>
    <message>
        <source>flags</source>
        <translation>标记</translation>
    </message>
    <message>
        <source>reason</source>
        <translation>说明</translation>
    </message>
    <message>
        <source>record</source>
        <translation>记录</translation>
    </message>
    <message>
        <source>test</source>
        <translation>供试品</translation>
    </message>
    <message>
        <source>model</source>
        <translation>模型</translation>
    </message>
    <message>
        <source>design</source>
        <translation>设计</translation>
    </message>
    <message>
        <source>y_transform</source>
        <translation>反应值变换</translation>
    </message>
    <message>
        <source>assumed</source>
        <translation>标示效价</translation>
    </message>
    <message>
        <source>m</source>
        <translation>M</translation>
    </message>
    <message>
        <source>se</source>
        <translation>M的标准误</translation>
    </message>
    <message>
        <source>m_low</source>
        <translation>M下限</translation>
    </message>
    <message>
        <source>m_high</source>
        <translation>M上限</translation>
    </message>
    <message>
        <source>t</source>
        <translation>t</translation>
    </message>
    <message>
        <source>nu</source>
        <translation>自由度</translation>
    </message>
    <message>
        <source>g</source>
        <translation>g</translation>
    </message>
    <message>
        <source>r</source>
        <translation>效价比R</translation>
    </message>
    <message>
        <source>r_low</source>
        <translation>R下限</translation>
    </message>
    <message>
        <source>r_high</source>
        <translation>R上限</translation>
    </message>
    <message>
        <source>potency</source>
        <translation>估计效价</translation>
    </message>
    <message>
        <source>potency_low</source>
        <translation>估计效价下限</translation>
    </message>
    <message>
        <source>potency_high</source>
        <translation>估计效价上限</translation>
    </message>
    <message>
        <source>relative</source>
        <translation>相对标示效价(%)</translation>
    </message>
    <message>
        <source>relative_low</source>
        <translation>相对标示效价下限(%)</translation>
    </message>
    <message>
        <source>relative_high</source>
        <translation>相对标示效价上限(%)</translation>
    </message>
    <message>
        <source>of_estimate_low</source>
        <translation>相对估计效价下限(%)</translation>
    </message>
    <message>
        <source>of_estimate_high</source>
        <translation>相对估计效价上限(%)</translation>
    </message>
    <message>
        <source>limit_rate</source>
        <translation>可信限率FL(%)</translation>
    </message>
    <message>
        <source>slope</source>
        <translation>斜率</translation>
    </message>
    <message>
        <source>s2</source>
        <translation>误差方差</translation>
    </message>
    <message>
        <source>residual_df</source>
        <translation>误差自由度</translation>
    </message>
    <message>
        <source>regression_f</source>
        <translation>回归F</translation>
    </message>
    <message>
        <source>regression_p</source>
        <translation>回归P</translation>
    </message>
    <message>
        <source>non_parallelism_f</source>
        <translation>偏离平行F</translation>
    </message>
    <message>
        <source>non_parallelism_p</source>
        <translation>偏离平行P</translation>
    </message>
    <message>
        <source>non_linearity_f</source>
        <translation>偏离直线F</translation>
    </message>
    <message>
        <source>non_linearity_p</source>
        <translation>偏离直线P</translation>
    </message>
    <message>
        <source>equivalent</source>
        <translation>等效</translation>
    </message>
    <message>
        <source>assays</source>
        <translation>测定次数</translation>
    </message>
    <message>
        <source>chi_square</source>
        <translation>卡方</translation>
    </message>
    <message>
        <source>chi_df</source>
        <translation>卡方自由度</translation>
    </message>
    <message>
        <source>chi_p</source>
        <translation>卡方P</translation>
    </message>
    <message>
        <source>homogeneous</source>
        <translation>同质</translation>
    </message>
    <message>
        <source>s_star2</source>
        <translation>s*^2</translation>
    </message>
    <message>
        <source>qc_recovery</source>
        <translation>质控回收率</translation>
    </message>
    <message>
        <source>qc_limit</source>
        <translation>质控限度</translation>
    </message>
    <message>
        <source>qc_verdict</source>
        <translation>质控判定</translation>
    </message>
    <message>
        <source>outlier_test</source>
        <translation>离群值检验</translation>
    </message>
    <message>
        <source>outlier_value</source>
        <translation>离群值统计量</translation>
    </message>
    <message>
        <source>outlier_critical</source>
        <translation>离群值临界值</translation>
    </message>
    <message>
        <source>run_verdict</source>
        <translation>运行结论</translation>
    </message>
    <message>
        <source>fit</source>
        <translation>拟合</translation>
    </message>
</context>
<context>
    <name>Plate</name>
    <message>
        <source>第%1行</source>
        <translation>第%1行</translation>
    </message>
    <message>
        <source>板 %1 第 %2 行</source>
        <translation>板 %1 第 %2 行</translation>
    </message>
    <message>
        <source> (孔 %1)</source>
        <translation> (孔 %1)</translation>
    </message>
    <message>
        <source>: 供试品孔没有样品名, 而本板其他供试品孔有样品名</source>
        <translation>: 供试品孔没有样品名, 而本板其他供试品孔有样品名</translation>
    </message>
    <message>
        <source>标准品</source>
        <translation>标准品</translation>
    </message>
    <message>
        <source>供试品</source>
        <translation>供试品</translation>
    </message>
    <message>
        <source>孔没有读数, 未用于计算</source>
        <translation>孔没有读数, 未用于计算</translation>
    </message>
    <message>
        <source>供试品 %1 </source>
        <translation>供试品 %1 </translation>
    </message>
    <message>
        <source>板 %1: %2的标示效价不一致 (第 %3 行 %4, 第 %5 行 %6)</source>
        <translation>板 %1: %2的标示效价不一致 (第 %3 行 %4, 第 %5 行 %6)</translation>
    </message>
    <message>
        <source>板 %1 没有标准品孔 (类型 std), 不能计算相对效价</source>
        <translation>板 %1 没有标准品孔 (类型 std), 不能计算相对效价</translation>
    </message>
    <message>
        <source>板 %1 没有供试品孔 (类型 test), 不能计算相对效价</source>
        <translation>板 %1 没有供试品孔 (类型 test), 不能计算相对效价</translation>
    </message>
    <message>
        <source>板 </source>
        <translation>板 </translation>
    </message>
    <message>
        <source>说明: </source>
        <translation>说明: </translation>
    </message>
    <message>
        <source>没有空白孔, 不能扣除本底</source>
        <translation>没有空白孔, 不能扣除本底</translation>
    </message>
    <message>
        <source>错误: 您输入的不是有效的数字格式 (%1), 文件没有保存.</source>
        <translation>错误: 您输入的不是有效的数字格式 (%1), 文件没有保存.</translation>
    </message>
    <message>
        <source>板 %1 有 %2 个标准孔, 数据表最多只能容纳 %3 个. 文件没有打开.</source>
        <translation>板 %1 有 %2 个标准孔, 数据表最多只能容纳 %3 个. 文件没有打开.</translation>
    </message>
    <message>
        <source>错误: 本底输入框中的内容不是有效的数字格式 (扣除本底), 文件没有保存.</source>
        <translation>错误: 本底输入框中的内容不是有效的数字格式 (扣除本底), 文件没有保存.</translation>
    </message>
    <message>
        <source>, 回收率 </source>
        <translation>, 回收率 </translation>
    </message>
    <message>
        <source>质控不合格: </source>
        <translation>质控不合格: </translation>
    </message>
</context>
<context>
    <name>PlateFile</name>
    <message>
        <source>unterminated quote</source>
        <translation>引号没有结束</translation>
    </message>
    <message>
        <source>a zip archive (an xlsx workbook?), not a CSV or TSV text: save the sheet as CSV, or as Unicode text</source>
        <translation>这是 zip 压缩文件 (xlsx 工作簿?), 不是 CSV 或 TSV 文本: 请把工作表另存为 CSV 或 Unicode 文本</translation>
    </message>
    <message>
        <source>an Excel 97-2003 workbook (or another compound document), not a CSV or TSV text: save the sheet as CSV</source>
        <translation>这是 Excel 97-2003 工作簿 (或其他复合文档), 不是 CSV 或 TSV 文本: 请把工作表另存为 CSV</translation>
    </message>
    <message>
        <source>UTF-16 text without its byte order mark: save it as UTF-8, or as Unicode text (UTF-16 with its mark)</source>
        <translation>没有字节顺序标记的 UTF-16 文本: 请另存为 UTF-8 或 Unicode 文本 (带标记的 UTF-16)</translation>
    </message>
    <message>
        <source>invalid UTF-8</source>
        <translation>无效的 UTF-8</translation>
    </message>
    <message>
        <source>invalid UTF-8 (not GB18030 either)</source>
        <translation>无效的 UTF-8 (也不是 GB18030)</translation>
    </message>
    <message>
        <source>a row longer than 64 MiB (a quote that is never closed?)</source>
        <translation>一行超过 64 MiB (引号没有结束?)</translation>
    </message>
    <message>
        <source>a tab</source>
        <translation>制表符</translation>
    </message>
    <message>
        <source>empty file</source>
        <translation>空文件</translation>
    </message>
    <message>
        <source>no header line (only setting and comment lines)</source>
        <translation>没有标题行 (只有设置行和注释行)</translation>
    </message>
    <message>
        <source>empty column name</source>
        <translation>列名为空</translation>
    </message>
    <message>
        <source>unknown column %1</source>
        <translation>未知的列 %1</translation>
    </message>
    <message>
        <source>too many columns</source>
        <translation>列数太多</translation>
    </message>
    <message>
        <source>duplicate column &apos;%1&apos;</source>
        <translation>列 &apos;%1&apos; 重复</translation>
    </message>
    <message>
        <source>no response column</source>
        <translation>没有 response (反应值) 列</translation>
    </message>
    <message>
        <source>more cells than columns</source>
        <translation>单元格多于列数</translation>
    </message>
    <message>
        <source>mixed delimiters: %1 in this row, %2 in the header</source>
        <translation>分隔符不一致: 这一行用 %1, 标题行用 %2</translation>
    </message>
    <message>
        <source>short row: %1 cell, the header has %2 (no &apos;%3&apos; cell)</source>
        <translation>行太短: %1 个单元格, 标题行有 %2 个 (缺少 &apos;%3&apos; 单元格)</translation>
    </message>
    <message>
        <source>short row: %1 cells, the header has %2 (no &apos;%3&apos; cell)</source>
        <translation>行太短: %1 个单元格, 标题行有 %2 个 (缺少 &apos;%3&apos; 单元格)</translation>
    </message>
    <message>
        <source>not a number: %1</source>
        <translation>不是数字: %1</translation>
    </message>
    <message>
        <source>unknown kind %1</source>
        <translation>未知的类型 %1</translation>
    </message>
    <message>
        <source>dilution not above 0: %1</source>
        <translation>稀释倍数不大于 0: %1</translation>
    </message>
    <message>
        <source>assigned potency not above 0: %1</source>
        <translation>标示效价不大于 0: %1</translation>
    </message>
    <message>
        <source>%1 without a dose</source>
        <translation>%1 孔没有剂量</translation>
    </message>
    <message>
        <source>%1 without a response</source>
        <translation>%1 孔没有反应值</translation>
    </message>
    <message>
        <source>plate %1 has more than %2 wells (the most one plate may have)</source>
        <translation>板 %1 的孔多于 %2 个 (一块板最多的孔数)</translation>
    </message>
    <message>
        <source>well %1 of plate %2 again (first on line %3)</source>
        <translation>板 %2 的孔 %1 重复 (第一次在第 %3 行)</translation>
    </message>
    <message>
        <source>a power of the dose</source>
        <translation>剂量的乘方</translation>
    </message>
    <message>
        <source>the logarithm of the dose</source>
        <translation>剂量的对数</translation>
    </message>
    <message>
        <source>%1 is a setting of reader exports, not of plate files</source>
        <translation>%1 是读板仪导出文件的设置, 不是板文件的设置</translation>
    </message>
    <message>
        <source>unknown setting %1 (did you mean &apos;%2&apos;?)</source>
        <translation>未知的设置 %1 (是否应为 &apos;%2&apos;?)</translation>
    </message>
    <message>
        <source>unknown setting %1 (the settings:</source>
        <translation>未知的设置 %1 (设置有:</translation>
    </message>
    <message>
        <source>; a comment line has no colon after its first word)</source>
        <translation>; 注释行的第一个词后面没有冒号)</translation>
    </message>
    <message>
        <source>the %1 model takes %2, no dose below 0</source>
        <translation>%1 模型要计算%2, 剂量不能小于 0</translation>
    </message>
    <message>
        <source>negative dose %1: %2</source>
        <translation>负的剂量 %1: %2</translation>
    </message>
    <message>
        <source>dose %1 is %2 after the %3 X transform: %4</source>
        <translation>剂量 %1 经 X 变换 %3 后为 %2: %4</translation>
    </message>
    <message>
        <source>unknown model &apos;%1&apos;</source>
        <translation>未知的模型 &apos;%1&apos;</translation>
    </message>
    <message>
        <source>const-term must be yes or no, not &apos;%1&apos;</source>
        <translation>const-term 必须是 yes 或 no, 不能是 &apos;%1&apos;</translation>
    </message>
    <message>
        <source>general must be yes or no, not &apos;%1&apos;</source>
        <translation>general 必须是 yes 或 no, 不能是 &apos;%1&apos;</translation>
    </message>
    <message>
        <source>unknown transform &apos;%1&apos;</source>
        <translation>未知的变换 &apos;%1&apos;</translation>
    </message>
    <message>
        <source>background must be a number, &apos;blank&apos; or &apos;none&apos;, not &apos;%1&apos;</source>
        <translation>background 必须是数字、&apos;blank&apos; 或 &apos;none&apos;, 不能是 &apos;%1&apos;</translation>
    </message>
    <message>
        <source>engine must be precise or window, not &apos;%1&apos;</source>
        <translation>engine 必须是 precise 或 window, 不能是 &apos;%1&apos;</translation>
    </message>
    <message>
        <source>weights must be none, 1/y or 1/y2, not &apos;%1&apos;</source>
        <translation>weights 必须是 none、1/y 或 1/y2, 不能是 &apos;%1&apos;</translation>
    </message>
    <message>
        <source>a cell left of the well block: %1</source>
        <translation>孔块左边的单元格: %1</translation>
    </message>
    <message>
        <source>a cell right of the well block: %1</source>
        <translation>孔块右边的单元格: %1</translation>
    </message>
    <message>
        <source>column numbers 1 to %1: no plate is that wide (plates have 3, 4, 6, 8, 12, 24 or 48 columns)</source>
        <translation>列号 1 至 %1: 没有这么宽的板 (板有 3、4、6、8、12、24 或 48 列)</translation>
    </message>
    <message>
        <source>row %1 where row %2 was expected</source>
        <translation>此处应为第 %2 行, 却是 %1</translation>
    </message>
    <message>
        <source>row %1 ends after %2 of the plate&apos;s %3 columns</source>
        <translation>第 %1 行只有板的 %3 列中的 %2 列</translation>
    </message>
    <message>
        <source>row %1 beyond a %2 plate&apos;s rows A to %3</source>
        <translation>第 %1 行超出了 %2 板的 A 至 %3 行</translation>
    </message>
    <message>
        <source>row %1 missing: a %2 plate has rows A to %3</source>
        <translation>缺少第 %1 行: %2 板有 A 至 %3 行</translation>
    </message>
    <message>
        <source>no well block (a line of column numbers 1, 2, 3, ... and below it lines starting with the row letters A, B, C, ...)</source>
        <translation>没有孔块 (一行列号 1, 2, 3, ..., 下面各行以行字母 A, B, C, ... 开头)</translation>
    </message>
    <message>
        <source>file larger than 256 MiB</source>
        <translation>文件大于 256 MiB</translation>
    </message>
    <message>
        <source>cannot open</source>
        <translation>不能打开</translation>
    </message>
    <message>
        <source>cannot read</source>
        <translation>不能读取</translation>
    </message>
    <message>
        <source>is a folder</source>
        <translation>是文件夹</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>不是普通文件</translation>
    </message>
    <message>
        <source>no block labelled %1 to subtract (the blocks: %2)</source>
        <translation>没有名为 %1 的读数块可以扣除 (读数块有: %2)</translation>
    </message>
    <message>
        <source>every block is labelled %1: none to subtract the reference from</source>
        <translation>每个读数块都名为 %1: 没有可以减去参比的读数块</translation>
    </message>
    <message>
        <source>%1 reference blocks %2 for %3 other blocks: one reference serves every block, or each block has its own, in order</source>
        <translation>%1 个参比读数块 %2 对 %3 个其他读数块: 应该一个参比用于所有读数块, 或者每个读数块依次有自己的参比</translation>
    </message>
    <message>
        <source>the reference block is a %1 plate, &apos;%2&apos; a %3 one</source>
        <translation>参比读数块是 %1 板, &apos;%2&apos; 是 %3 板</translation>
    </message>
    <message>
        <source>the reading less the reference&apos;s is not a finite number: %1 - %2</source>
        <translation>读数减去参比读数不是有限的数: %1 - %2</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is a %2 plate, the layout %3 is for %4 wells</source>
        <translation>&apos;%1&apos; 是 %2 板, 板布局 %3 是 %4 孔的</translation>
    </message>
    <message>
        <source>well %1 is not on the %2 plate &apos;%3&apos; of %4</source>
        <translation>孔 %1 不在 %4 的 %2 板 &apos;%3&apos; 上</translation>
    </message>
    <message>
        <source>no reading for the layout&apos;s %1 %2 (&apos;%3&apos;%4)</source>
        <translation>板布局中的 %1 孔 %2 没有读数 (&apos;%3&apos;%4)</translation>
    </message>
    <message>
        <source># layout: %1 must be a file in the export&apos;s folder or below it (a relative path without &apos;..&apos;)</source>
        <translation># layout: %1 必须是导出文件所在文件夹或其子文件夹中的文件 (不含 &apos;..&apos; 的相对路径)</translation>
    </message>
    <message>
        <source>no layout: give the layout file, or name it in a line &apos;# layout: FILE&apos; above the readings</source>
        <translation>没有板布局: 请给出板布局文件, 或在读数之前用 &apos;# layout: 文件名&apos; 一行指明</translation>
    </message>
    <message>
        <source>text outside the layout&apos;s blocks: %1</source>
        <translation>板布局的块以外有文字: %1</translation>
    </message>
    <message>
        <source>a layout block without its variable&apos;s name (%1) in its top-left cell</source>
        <translation>板布局的块左上角没有变量名 (%1)</translation>
    </message>
    <message>
        <source>%1 is no layout variable (%2)</source>
        <translation>%1 不是板布局的变量 (%2)</translation>
    </message>
    <message>
        <source>a second &apos;%1&apos; block</source>
        <translation>第二个 &apos;%1&apos; 块</translation>
    </message>
    <message>
        <source>a %1 block in a %2 layout</source>
        <translation>%2 板布局中有 %1 的块</translation>
    </message>
    <message>
        <source>no layout: neither blocks of the plate&apos;s shape (a variable&apos;s name, then the column numbers 1, 2, 3, ...; below, the rows A, B, C, ...) nor a header with a &apos;well&apos; column</source>
        <translation>不是板布局: 既没有板形状的块 (变量名, 然后是列号 1, 2, 3, ...; 下面是 A, B, C, ... 各行), 也没有带 &apos;well&apos; 列的标题行</translation>
    </message>
    <message>
        <source>a layout has no &apos;%1&apos; column: the responses come from the reader&apos;s file, one layout serves every plate</source>
        <translation>板布局没有 &apos;%1&apos; 列: 反应值来自读板仪的文件, 一个板布局用于每一块板</translation>
    </message>
    <message>
        <source>a layout row without its well</source>
        <translation>板布局中的一行没有孔位</translation>
    </message>
    <message>
        <source>not a well&apos;s name: %1</source>
        <translation>不是孔位: %1</translation>
    </message>
    <message>
        <source>line %1</source>
        <translation>第 %1 行</translation>
    </message>
    <message>
        <source>well %1 named twice (first at %2)</source>
        <translation>孔 %1 出现两次 (第一次在%2)</translation>
    </message>
    <message>
        <source>the layout names no well</source>
        <translation>板布局中没有孔</translation>
    </message>
    <message>
        <source>model &apos;%1&apos; cannot be compared (line, logistic, 4pl, 5pl, hill, exp)</source>
        <translation>模型 &apos;%1&apos; 不能比较 (line, logistic, 4pl, 5pl, hill, exp)</translation>
    </message>
    <message>
        <source>compare needs two models or more, e.g. 4pl,5pl</source>
        <translation>compare 需要两个或更多模型, 例如 4pl,5pl</translation>
    </message>
    <message>
        <source>guideline must be lba or chromatography, not &apos;%1&apos;</source>
        <translation>guideline 必须是 lba 或 chromatography, 不能是 &apos;%1&apos;</translation>
    </message>
    <message>
        <source>%1 must be one or two percentages 0..100, e.g. 20,25, not &apos;%2&apos;</source>
        <translation>%1 必须是一个或两个 0..100 的百分数, 例如 20,25, 不能是 &apos;%2&apos;</translation>
    </message>
    <message>
        <source>qc-fraction must be one or two percentages 0..100, e.g. 67,50, not &apos;%1&apos;</source>
        <translation>qc-fraction 必须是一个或两个 0..100 的百分数, 例如 67,50, 不能是 &apos;%1&apos;</translation>
    </message>
    <message>
        <source>exclude-outliers must be yes or no, not &apos;%1&apos;</source>
        <translation>exclude-outliers 必须是 yes 或 no, 不能是 &apos;%1&apos;</translation>
    </message>
    <message>
        <source>not UTF-8, read as GB18030</source>
        <translation>不是 UTF-8, 按 GB18030 读取</translation>
    </message>
    <message>
        <source>no wells: the header has no rows below it</source>
        <translation>没有孔: 标题行下面没有数据行</translation>
    </message>
    <message>
        <source>the file changed while it was read</source>
        <translation>读取时文件被改动了</translation>
    </message>
    <message>
        <source>cannot make a temporary file in %1</source>
        <translation>不能在 %1 中建立临时文件</translation>
    </message>
    <message>
        <source>cannot write a temporary copy</source>
        <translation>不能写临时副本</translation>
    </message>
    <message>
        <source>cannot read a temporary copy</source>
        <translation>不能读临时副本</translation>
    </message>
    <message>
        <source>unknown potency model &apos;%1&apos; (parallel-line, 4pl or 5pl)</source>
        <translation>未知的效价模型 &apos;%1&apos; (可用 parallel-line、4pl 或 5pl)</translation>
    </message>
    <message>
        <source>design must be cr, blocks or latin, not &apos;%1&apos;</source>
        <translation>design 必须是 cr、blocks 或 latin, 不能是 &apos;%1&apos;</translation>
    </message>
    <message>
        <source>doses must be ranks of the doses in ascending order, FIRST-LAST (e.g. 2-5), FIRST- or all, for every preparation or as NAME=2-5 for one, separated by &apos;;&apos;, not &apos;%1&apos;</source>
        <translation>doses 必须是剂量从低到高的序号: FIRST-LAST (例如 2-5)、FIRST- 或 all, 用于所有制剂, 或写作 NAME=2-5 只用于一个制剂, 用 &apos;;&apos; 隔开, 不能是 &apos;%1&apos;</translation>
    </message>
    <message>
        <source>equivalence must be LOW,HIGH with 0 &lt; LOW &lt; HIGH (e.g. 0.8,1.25) for every ratio, or slope=, range= or asymmetry=LOW,HIGH for one, separated by &apos;;&apos;, not &apos;%1&apos;</source>
        <translation>equivalence 必须是 LOW,HIGH 且 0 &lt; LOW &lt; HIGH (例如 0.8,1.25), 用于所有比值, 或写作 slope=、range= 或 asymmetry=LOW,HIGH 只用于一个比值, 用 &apos;;&apos; 隔开, 不能是 &apos;%1&apos;</translation>
    </message>
</context>
<context>
    <name>Tool</name>
    <message>
        <source>标准品只有 %1 个, 少于模型的 %2 个参数</source>
        <translation>标准品只有 %1 个, 少于模型的 %2 个参数</translation>
    </message>
    <message>
        <source>板号: </source>
        <translation>板号: </translation>
    </message>
    <message>
        <source>    文件: </source>
        <translation>    文件: </translation>
    </message>
    <message>
        <source>拟合失败: </source>
        <translation>拟合失败: </translation>
    </message>
    <message>
        <source>拟合引擎: </source>
        <translation>拟合引擎: </translation>
    </message>
    <message>
        <source>空白孔的均值不是有限的数</source>
        <translation>空白孔的均值不是有限的数</translation>
    </message>
    <message>
        <source>加权拟合时反应值不能为0 (板 %1, 孔 %2)</source>
        <translation>加权拟合时反应值不能为0 (板 %1, 孔 %2)</translation>
    </message>
    <message>
        <source>合并计算 (各板、各文件中同一供试品的测定)</source>
        <translation>合并计算 (各板、各文件中同一供试品的测定)</translation>
    </message>
    <message>
        <source>没有可以合并的测定</source>
        <translation>没有可以合并的测定</translation>
    </message>
    <message>
        <source>说明: %1 的测定带标记 (%2), 也参加了合并</source>
        <translation>说明: %1 的测定带标记 (%2), 也参加了合并</translation>
    </message>
    <message>
        <source>剔除离群值后重新拟合 (排除 %1); 以下为重新拟合的结果</source>
        <translation>剔除离群值后重新拟合 (排除 %1); 以下为重新拟合的结果</translation>
    </message>
</context>
</TS>
