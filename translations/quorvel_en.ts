<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Acceptance</name>
    <message>
        <source>标准品</source>
        <translation>Standards</translation>
    </message>
    <message>
        <source>规则: 判定的水平中至少 </source>
        <translation>Rule: at least </translation>
    </message>
    <message>
        <source> 合格, 且至少 </source>
        <translation> of the judged levels accepted, and at least </translation>
    </message>
    <message>
        <source> 个水平合格, 包括最低和最高的判定水平</source>
        <translation> levels accepted, the lowest and highest judged levels among them</translation>
    </message>
    <message>
        <source>合格: |回收率 - 100| &lt;= </source>
        <translation>Accepted: |recovery - 100| &lt;= </translation>
    </message>
    <message>
        <source> 且 CV &lt;= </source>
        <translation> and CV &lt;= </translation>
    </message>
    <message>
        <source> (* 两端: </source>
        <translation> (* ends: </translation>
    </message>
    <message>
        <source>); 锚点和零浓度不判定</source>
        <translation>); anchors and zero doses not judged</translation>
    </message>
    <message>
        <source>浓度</source>
        <translation>Conc.</translation>
    </message>
    <message>
        <source>孔数</source>
        <translation>Wells</translation>
    </message>
    <message>
        <source>回收率(%)</source>
        <translation>Recov.(%)</translation>
    </message>
    <message>
        <source>  判定</source>
        <translation>  Verdict</translation>
    </message>
    <message>
        <source>不判定</source>
        <translation>not judged</translation>
    </message>
    <message>
        <source>合格</source>
        <translation>accepted</translation>
    </message>
    <message>
        <source>不合格</source>
        <translation>rejected</translation>
    </message>
    <message>
        <source>通过</source>
        <translation>passed</translation>
    </message>
    <message>
        <source>不通过</source>
        <translation>failed</translation>
    </message>
    <message>
        <source>质控</source>
        <translation>QC</translation>
    </message>
    <message>
        <source>没有质控孔</source>
        <translation>No QC wells</translation>
    </message>
    <message>
        <source>规则: 全部质控孔中至少 </source>
        <translation>Rule: at least </translation>
    </message>
    <message>
        <source> 合格, 且每个浓度水平的孔中至少 </source>
        <translation> of all QC wells accepted, and at least </translation>
    </message>
    <message>
        <source> 合格</source>
        <translation> of the wells of each level</translation>
    </message>
    <message>
        <source> (* 标示浓度等于最低或最高标准品浓度: </source>
        <translation> (* nominal equal to the lowest or highest standard: </translation>
    </message>
    <message>
        <source>样品</source>
        <translation>Sample</translation>
    </message>
    <message>
        <source>孔位</source>
        <translation>Well</translation>
    </message>
    <message>
        <source>标示浓度</source>
        <translation>Nominal</translation>
    </message>
    <message>
        <source>测得浓度</source>
        <translation>Found</translation>
    </message>
    <message>
        <source>限度</source>
        <translation>Limit</translation>
    </message>
    <message>
        <source>失拟检验 (重复孔的纯误差)</source>
        <translation>Lack-of-fit test (pure error of the replicates)</translation>
    </message>
    <message>
        <source>模型</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>纯误差SS</source>
        <translation>Pure-err SS</translation>
    </message>
    <message>
        <source>自由度</source>
        <translation>df</translation>
    </message>
    <message>
        <source>失拟SS</source>
        <translation>LOF SS</translation>
    </message>
    <message>
        <source>学生化残差</source>
        <translation>studentized</translation>
    </message>
    <message>
        <source>重复孔离群值</source>
        <translation>replicate outlier</translation>
    </message>
    <message>
        <source>钩状效应</source>
        <translation>hook</translation>
    </message>
    <message>
        <source>离群值</source>
        <translation>outlier</translation>
    </message>
    <message>
        <source>曲线离群值: 外部学生化残差 |t| &gt; t(n-p-1, 1 - </source>
        <translation>Curve outliers: externally studentized residual |t| &gt; t(n-p-1, 1 - </translation>
    </message>
    <message>
        <source>说明: </source>
        <translation>Note: </translation>
    </message>
    <message>
        <source>, 临界值 t(</source>
        <translation>, critical value t(</translation>
    </message>
    <message>
        <source>重复孔离群值: Grubbs 检验 (3 孔以上), G = max|y - 均值| / SD &gt; 临界值 (双侧, alpha = </source>
        <translation>Replicate outliers: Grubbs&apos; test (3 wells or more), G = max|y - mean| / SD &gt; critical (two-sided, alpha = </translation>
    </message>
    <message>
        <source>说明: 没有 3 孔以上的样品或水平</source>
        <translation>Note: no sample or level of 3 wells or more</translation>
    </message>
    <message>
        <source>临界值</source>
        <translation>Critical</translation>
    </message>
    <message>
        <source>无</source>
        <translation>none</translation>
    </message>
    <message>
        <source>钩状效应: 最高水平的均值比次高水平低 2 倍以上的合并重复孔 SD</source>
        <translation>Hook: the highest level&apos;s mean below the next one&apos;s by more than 2 pooled replicate SDs</translation>
    </message>
    <message>
        <source>最高水平均值 </source>
        <translation>highest level mean </translation>
    </message>
    <message>
        <source>, 次高水平均值 </source>
        <translation>, next level mean </translation>
    </message>
    <message>
        <source>, 下降 </source>
        <translation>, drop </translation>
    </message>
    <message>
        <source>, 2 x 合并SD </source>
        <translation>, 2 x pooled SD </translation>
    </message>
    <message>
        <source>有钩状效应</source>
        <translation>hook</translation>
    </message>
    <message>
        <source>被标记的孔</source>
        <translation>Flagged wells</translation>
    </message>
    <message>
        <source>检验</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>值</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>  标记</source>
        <translation>  Flags</translation>
    </message>
    <message>
        <source>排除被标记的标准品后重新拟合一次</source>
        <translation>Refitted once without the flagged standards</translation>
    </message>
    <message>
        <source>排除 </source>
        <translation>Excluded </translation>
    </message>
    <message>
        <source>已重新拟合; 第一次拟合的结果一并保留</source>
        <translation>Refitted; the first fit is kept beside it</translation>
    </message>
    <message>
        <source>没有重新拟合: </source>
        <translation>Not refitted: </translation>
    </message>
    <message>
        <source>锚点: 参与拟合, 不判定</source>
        <translation>anchor: fitted, not judged</translation>
    </message>
    <message>
        <source>标示浓度不是正数</source>
        <translation>nominal dose not positive</translation>
    </message>
    <message>
        <source>浓度无定义</source>
        <translation>concentration undefined</translation>
    </message>
    <message>
        <source>拟合没有收敛</source>
        <translation>the fit did not converge</translation>
    </message>
    <message>
        <source>模型不嵌套</source>
        <translation>models not nested</translation>
    </message>
    <message>
        <source>拟合的数据点不同</source>
        <translation>different points fitted</translation>
    </message>
    <message>
        <source>复杂模型的自由度不足</source>
        <translation>too few degrees of freedom for the larger model</translation>
    </message>
    <message>
        <source>残差平方和为 0</source>
        <translation>residual sum of squares 0</translation>
    </message>
    <message>
        <source>数据点不足 (N - K - 1 &lt; 1)</source>
        <translation>too few points (N - K - 1 &lt; 1)</translation>
    </message>
    <message>
        <source>没有重复孔</source>
        <translation>no replicate wells</translation>
    </message>
    <message>
        <source>浓度水平不多于参数个数</source>
        <translation>no more dose levels than parameters</translation>
    </message>
    <message>
        <source>纯误差为 0</source>
        <translation>pure error 0</translation>
    </message>
    <message>
        <source>自由度不足 (n - p - 1 &lt; 1)</source>
        <translation>too few degrees of freedom (n - p - 1 &lt; 1)</translation>
    </message>
    <message>
        <source>杠杆值为 1</source>
        <translation>leverage 1</translation>
    </message>
    <message>
        <source>删除该点后的方差不为正</source>
        <translation>no positive variance without the point</translation>
    </message>
    <message>
        <source>不足 3 孔</source>
        <translation>fewer than 3 wells</translation>
    </message>
    <message>
        <source>各孔反应值相同</source>
        <translation>all wells respond alike</translation>
    </message>
    <message>
        <source>不足两个浓度水平</source>
        <translation>fewer than two dose levels</translation>
    </message>
    <message>
        <source>曲线不随浓度上升</source>
        <translation>the curve does not rise with the dose</translation>
    </message>
    <message>
        <source>没有重复孔, 无合并SD</source>
        <translation>no replicate wells, no pooled SD</translation>
    </message>
    <message>
        <source>没有被标记的标准品</source>
        <translation>no standard flagged</translation>
    </message>
    <message>
        <source>剩下的标准品太少</source>
        <translation>too few standards left</translation>
    </message>
    <message>
        <source>重新拟合失败</source>
        <translation>the refit failed</translation>
    </message>
    <message>
        <source>给出的标准品与拟合所用的不同</source>
        <translation>the standards given are not those fitted</translation>
    </message>
    <message>
        <source>反应值不能转换</source>
        <translation>a response cannot be transformed</translation>
    </message>
    <message>
        <source>没有判定的标准品水平</source>
        <translation>no judged standard level</translation>
    </message>
    <message>
        <source>合格的标准品水平不足 </source>
        <translation>accepted standard levels below </translation>
    </message>
    <message>
        <source>标准曲线拟合没有收敛</source>
        <translation>the standard curve did not converge</translation>
    </message>
    <message>
        <source>合格的质控孔不足 </source>
        <translation>accepted QC wells below </translation>
    </message>
    <message>
        <source>保留 5pl</source>
        <translation>keeping 5pl</translation>
    </message>
    <message>
        <source>保留 4pl</source>
        <translation>keeping 4pl</translation>
    </message>
    <message>
        <source>没有可用的拟合</source>
        <translation>no usable fit</translation>
    </message>
    <message>
        <source>F 检验 P = </source>
        <translation>F test P = </translation>
    </message>
    <message>
        <source>: 5pl 显著改进, </source>
        <translation>: 5pl significantly better, </translation>
    </message>
    <message>
        <source>: 5pl 没有显著改进, </source>
        <translation>: 5pl not significantly better, </translation>
    </message>
    <message>
        <source>5pl 拟合没有收敛, </source>
        <translation>5pl fit did not converge, </translation>
    </message>
    <message>
        <source>4pl 拟合没有收敛, </source>
        <translation>4pl fit did not converge, </translation>
    </message>
    <message>
        <source>F 检验无定义 (</source>
        <translation>F test undefined (</translation>
    </message>
    <message>
        <source>4pl 和 5pl 拟合都没有收敛</source>
        <translation>neither the 4pl nor the 5pl fit converged</translation>
    </message>
    <message>
        <source>运行判定</source>
        <translation>Run acceptance</translation>
    </message>
    <message>
        <source>结论: </source>
        <translation>Verdict: </translation>
    </message>
    <message>
        <source>接受</source>
        <translation>accepted</translation>
    </message>
    <message>
        <source>拒绝</source>
        <translation>rejected</translation>
    </message>
    <message>
        <source>结论: 不作判定 (没有质控孔; 接受一个运行需要质控)</source>
        <translation>Verdict: none (no QC wells; accepting a run needs QCs)</translation>
    </message>
    <message>
        <source>  原因: </source>
        <translation>  Reason: </translation>
    </message>
    <message>
        <source>模型比较</source>
        <translation>Model comparison</translation>
    </message>
    <message>
        <source>残差平方和</source>
        <translation>RSS</translation>
    </message>
    <message>
        <source>Akaike权重</source>
        <translation>Akaike wt.</translation>
    </message>
    <message>
        <source>F 检验 (4pl 对 5pl, 额外平方和): F = </source>
        <translation>F test (4pl against 5pl, extra sum of squares): F = </translation>
    </message>
    <message>
        <source>, 自由度 </source>
        <translation>, df </translation>
    </message>
    <message>
        <source>自动选择: </source>
        <translation>Automatic choice: </translation>
    </message>
    <message>
        <source>锚点 </source>
        <translation>anchor </translation>
    </message>
    <message>
        <source>标准 </source>
        <translation>standard </translation>
    </message>
    <message>
        <source>%1 个中 %2 个</source>
        <translation>%2 of %1</translation>
    </message>
    <message>
        <source>%1 个判定水平中 %2 个合格: </source>
        <translation>%2 of %1 judged levels accepted: </translation>
    </message>
    <message>
        <source>%1 个质控孔中 %2 个合格</source>
        <translation>%2 of %1 QC wells accepted</translation>
    </message>
    <message>
        <source>被标记 %1 个</source>
        <translation>%1 flagged</translation>
    </message>
    <message>
        <source>, 无定义 %1 个 (杠杆值为 1 或删除后的方差不为正)</source>
        <translation>, %1 undefined (leverage 1 or no positive variance without it)</translation>
    </message>
    <message>
        <source>合格的标准品水平少于 %1 个</source>
        <translation>fewer than %1 standard levels accepted</translation>
    </message>
    <message>
        <source>最低的判定水平 (浓度 %1) 不合格</source>
        <translation>the lowest judged level (dose %1) rejected</translation>
    </message>
    <message>
        <source>最高的判定水平 (浓度 %1) 不合格</source>
        <translation>the highest judged level (dose %1) rejected</translation>
    </message>
    <message>
        <source>质控水平 %1 合格的孔不足 %2</source>
        <translation>QC level %1: fewer than %2 of its wells accepted</translation>
    </message>
    <message>
        <source>离群值</source>
        <comment>heading</comment>
        <translation>Outliers</translation>
    </message>
</context>
<context>
    <name>Calculator</name>
    <message>
        <source>95%预测区间</source>
        <translation>95% pred. interval</translation>
    </message>
    <message>
        <source>标记</source>
        <translation>Flags</translation>
    </message>
    <message>
        <source>稀释倍数</source>
        <translation>Dilution</translation>
    </message>
</context>
<context>
    <name>CsvHeading</name>
    <message>
        <source>file</source>
        <translation>file</translation>
    </message>
    <message>
        <source>plate</source>
        <translation>plate</translation>
    </message>
    <message>
        <source>well</source>
        <translation>well</translation>
    </message>
    <message>
        <source>kind</source>
        <translation>kind</translation>
    </message>
    <message>
        <source>sample</source>
        <translation>sample</translation>
    </message>
    <message>
        <source>dose</source>
        <translation>dose</translation>
    </message>
    <message>
        <source>response</source>
        <translation>response</translation>
    </message>
    <message>
        <source>dilution</source>
        <translation>dilution</translation>
    </message>
    <message>
        <source>excluded</source>
        <translation>excluded</translation>
    </message>
    <message>
        <source>fitted</source>
        <translation>fitted</translation>
    </message>
    <message>
        <source>back_calculated</source>
        <translation>back_calculated</translation>
    </message>
    <message>
        <source>recovery</source>
        <translation>recovery</translation>
    </message>
    <message>
        <source>concentration</source>
        <translation>concentration</translation>
    </message>
    <message>
        <source>ci_low</source>
        <translation>ci_low</translation>
    </message>
    <message>
        <source>ci_high</source>
        <translation>ci_high</translation>
    </message>
    <message>
        <source>pi_low</source>
        <translation>pi_low</translation>
    </message>
    <message>
        <source>pi_high</source>
        <translation>pi_high</translation>
    </message>
    <message>
        <source>cv</source>
        <translation>cv</translation>
    </message>
    <message>
        <source>flags</source>
        <translation>flags</translation>
    </message>
    <message>
        <source>reason</source>
        <translation>reason</translation>
    </message>
    <message>
        <source>record</source>
        <translation>record</translation>
    </message>
    <message>
        <source>test</source>
        <translation>test</translation>
    </message>
    <message>
        <source>model</source>
        <translation>model</translation>
    </message>
    <message>
        <source>design</source>
        <translation>design</translation>
    </message>
    <message>
        <source>y_transform</source>
        <translation>y_transform</translation>
    </message>
    <message>
        <source>assumed</source>
        <translation>assumed</translation>
    </message>
    <message>
        <source>m</source>
        <translation>m</translation>
    </message>
    <message>
        <source>se</source>
        <translation>se</translation>
    </message>
    <message>
        <source>m_low</source>
        <translation>m_low</translation>
    </message>
    <message>
        <source>m_high</source>
        <translation>m_high</translation>
    </message>
    <message>
        <source>t</source>
        <translation>t</translation>
    </message>
    <message>
        <source>nu</source>
        <translation>nu</translation>
    </message>
    <message>
        <source>g</source>
        <translation>g</translation>
    </message>
    <message>
        <source>r</source>
        <translation>r</translation>
    </message>
    <message>
        <source>r_low</source>
        <translation>r_low</translation>
    </message>
    <message>
        <source>r_high</source>
        <translation>r_high</translation>
    </message>
    <message>
        <source>potency</source>
        <translation>potency</translation>
    </message>
    <message>
        <source>potency_low</source>
        <translation>potency_low</translation>
    </message>
    <message>
        <source>potency_high</source>
        <translation>potency_high</translation>
    </message>
    <message>
        <source>relative</source>
        <translation>relative</translation>
    </message>
    <message>
        <source>relative_low</source>
        <translation>relative_low</translation>
    </message>
    <message>
        <source>relative_high</source>
        <translation>relative_high</translation>
    </message>
    <message>
        <source>of_estimate_low</source>
        <translation>of_estimate_low</translation>
    </message>
    <message>
        <source>of_estimate_high</source>
        <translation>of_estimate_high</translation>
    </message>
    <message>
        <source>limit_rate</source>
        <translation>limit_rate</translation>
    </message>
    <message>
        <source>slope</source>
        <translation>slope</translation>
    </message>
    <message>
        <source>s2</source>
        <translation>s2</translation>
    </message>
    <message>
        <source>residual_df</source>
        <translation>residual_df</translation>
    </message>
    <message>
        <source>regression_f</source>
        <translation>regression_f</translation>
    </message>
    <message>
        <source>regression_p</source>
        <translation>regression_p</translation>
    </message>
    <message>
        <source>non_parallelism_f</source>
        <translation>non_parallelism_f</translation>
    </message>
    <message>
        <source>non_parallelism_p</source>
        <translation>non_parallelism_p</translation>
    </message>
    <message>
        <source>non_linearity_f</source>
        <translation>non_linearity_f</translation>
    </message>
    <message>
        <source>non_linearity_p</source>
        <translation>non_linearity_p</translation>
    </message>
    <message>
        <source>equivalent</source>
        <translation>equivalent</translation>
    </message>
    <message>
        <source>assays</source>
        <translation>assays</translation>
    </message>
    <message>
        <source>chi_square</source>
        <translation>chi_square</translation>
    </message>
    <message>
        <source>chi_df</source>
        <translation>chi_df</translation>
    </message>
    <message>
        <source>chi_p</source>
        <translation>chi_p</translation>
    </message>
    <message>
        <source>homogeneous</source>
        <translation>homogeneous</translation>
    </message>
    <message>
        <source>s_star2</source>
        <translation>s_star2</translation>
    </message>
    <message>
        <source>qc_recovery</source>
        <translation>qc_recovery</translation>
    </message>
    <message>
        <source>qc_limit</source>
        <translation>qc_limit</translation>
    </message>
    <message>
        <source>qc_verdict</source>
        <translation>qc_verdict</translation>
    </message>
    <message>
        <source>outlier_test</source>
        <translation>outlier_test</translation>
    </message>
    <message>
        <source>outlier_value</source>
        <translation>outlier_value</translation>
    </message>
    <message>
        <source>outlier_critical</source>
        <translation>outlier_critical</translation>
    </message>
    <message>
        <source>run_verdict</source>
        <translation>run_verdict</translation>
    </message>
    <message>
        <source>fit</source>
        <translation>fit</translation>
    </message>
</context>
<context>
    <name>Fit</name>
    <message>
        <source>加权拟合不适用于样条曲线和Logit-log直线</source>
        <translation>Weighted fits do not apply to the spline and the logit-log line</translation>
    </message>
    <message>
        <source>加权拟合时反应值不能为0</source>
        <translation>A weighted fit needs responses other than 0</translation>
    </message>
    <message>
        <source>程序计算时没有敛到预定的范围</source>
        <translation>The fit did not converge within the set limits</translation>
    </message>
    <message>
        <source>错误: 剂量太小 (小于1E-7), 会被当作零剂量. 请改用较大的单位输入剂量.</source>
        <translation>Error: a dose is too small (below 1E-7) and would be taken as zero dose. Please enter the doses in a larger unit.</translation>
    </message>
    <message>
        <source>回归计算时出现运算错误, 可能您的数据不适合此回归模型. </source>
        <translation>An arithmetic error occurred in the fit; your data may not suit this model. </translation>
    </message>
    <message>
        <source>必须有一个或几个X值为0的点, 该点的Y值为最大, 才能进行Logit-ln直线回归</source>
        <translation>The logit-log line needs one or more points with X = 0, whose Y is the largest</translation>
    </message>
    <message>
        <source>X值为0的点, 其Y值不能为0</source>
        <translation>The points with X = 0 must not have Y = 0</translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Quorvel Calc 回归/拟合计算程序 - v 0.1</source>
        <translation>Quorvel Calc regression/curve fitting - v 0.1</translation>
    </message>
    <message>
        <source>回归/拟合模型(&amp;M)     </source>
        <translation>&amp;Model     </translation>
    </message>
    <message>
        <source>直线回归</source>
        <translation>Straight line</translation>
    </message>
    <message>
        <source>二次曲线回归</source>
        <translation>Quadratic</translation>
    </message>
    <message>
        <source>三次曲线回归</source>
        <translation>Cubic</translation>
    </message>
    <message>
        <source>Logit-log直线回归</source>
        <translation>Logit-log line</translation>
    </message>
    <message>
        <source>Logistic曲线拟合1</source>
        <translation>Logistic 1</translation>
    </message>
    <message>
        <source>Logistic曲线拟合2 (四参数)</source>
        <translation>Logistic 2 (4 parameters)</translation>
    </message>
    <message>
        <source>Logistic曲线拟合3 (五参数)</source>
        <translation>Logistic 3 (5 parameters)</translation>
    </message>
    <message>
        <source>Hill 曲线拟合</source>
        <translation>Hill curve</translation>
    </message>
    <message>
        <source>指数曲线拟合</source>
        <translation>Exponential</translation>
    </message>
    <message>
        <source>三次样条插值</source>
        <translation>Cubic spline</translation>
    </message>
    <message>
        <source>使用Logistic的一般形式(&amp;G)</source>
        <translation>&amp;General form (power n)</translation>
    </message>
    <message>
        <source>含有常数项(&amp;T)</source>
        <translation>Constant &amp;term</translation>
    </message>
    <message>
        <source>X轴取对数(&amp;O)</source>
        <translation>L&amp;og dose axis</translation>
    </message>
    <message>
        <source>扣除本底(&amp;B)</source>
        <translation>&amp;Background</translation>
    </message>
    <message>
        <source>请输入本底</source>
        <translation>Enter value</translation>
    </message>
    <message>
        <source>&amp;X数据列     </source>
        <translation>&amp;X data     </translation>
    </message>
    <message>
        <source>&amp;Y数据列     </source>
        <translation>&amp;Y data     </translation>
    </message>
    <message>
        <source>不转换</source>
        <translation>None</translation>
    </message>
    <message>
        <source>对数(2为底)</source>
        <translation>Log2</translation>
    </message>
    <message>
        <source>对数(10为底)</source>
        <translation>Log10</translation>
    </message>
    <message>
        <source>平方</source>
        <translation>Square</translation>
    </message>
    <message>
        <source>平方根</source>
        <translation>Sqrt</translation>
    </message>
    <message>
        <source>指数</source>
        <translation>Exp</translation>
    </message>
    <message>
        <source>倒数</source>
        <translation>Reciprocal</translation>
    </message>
    <message>
        <source>名 </source>
        <translation>T </translation>
    </message>
    <message>
        <source>X 值</source>
        <translation>X value</translation>
    </message>
    <message>
        <source>Y 值</source>
        <translation>Y value</translation>
    </message>
    <message>
        <source>回归/拟合(&amp;R)</source>
        <translation>&amp;Regression / fit</translation>
    </message>
    <message>
        <source>回归方程(&amp;F)</source>
        <translation>&amp;Fit report</translation>
    </message>
    <message>
        <source>由Y计算X(&amp;U)</source>
        <translation>X from Y (&amp;U)</translation>
    </message>
    <message>
        <source>由X计算Y(&amp;I)</source>
        <translation>Y from X (&amp;I)</translation>
    </message>
    <message>
        <source>显示统计(&amp;S)</source>
        <translation>&amp;Statistics</translation>
    </message>
    <message>
        <source>复制(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>粘贴(&amp;P)</source>
        <translation>&amp;Paste</translation>
    </message>
    <message>
        <source>退出(&amp;Q)</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>帮助(&amp;H)...</source>
        <translation>&amp;Help...</translation>
    </message>
    <message>
        <source>打开(&amp;K)...</source>
        <translation>Open(&amp;K)</translation>
    </message>
    <message>
        <source>保存(&amp;V)</source>
        <translation>Sa&amp;ve</translation>
    </message>
    <message>
        <source>相对效价(&amp;E)...</source>
        <translation>R&amp;elative potency...</translation>
    </message>
    <message>
        <source>Y值  </source>
        <translation>Y  </translation>
    </message>
    <message>
        <source>计算(&amp;L)</source>
        <translation>Ca&amp;lculate</translation>
    </message>
    <message>
        <source>稀释</source>
        <translation>Dil.</translation>
    </message>
    <message>
        <source>稀释倍数: 由Y计算X的浓度乘以此倍数</source>
        <translation>Dilution: the concentrations from Y are multiplied by it</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>清除(&amp;Z)</source>
        <translation>Clear (&amp;Z)</translation>
    </message>
    <message>
        <source>X值</source>
        <translation>X value</translation>
    </message>
    <message>
        <source>Y值</source>
        <translation>Y value</translation>
    </message>
    <message>
        <source>打开帮助文件时出现错误. <byte value="xd"/>请检查帮助文件是否存在, HTM文件是否有关联的应用程序, 等等.<byte value="xd"/>帮助文件应该在该程序文件所在文件夹下的\Help子文件夹中, 名字为EIA_Readme.htm    </source>
        <translation>The help file could not be opened. <byte value="xd"/>Please check that it exists and can be read.<byte value="xd"/>The help file should be in the Help folder beside this program, named EIA_Readme_en.htm    </translation>
    </message>
    <message>
        <source>Quorvel Calc 回归/拟合计算程序 v 0.1<byte value="xd"/>免疫分析标准曲线的回归与拟合计算: 十种曲线模型, 曲线图, 回归报告和浓度换算.<byte value="xd"/>感谢所有提出建议和测试数据的实验室同事.</source>
        <translation>Quorvel Calc regression/curve fitting v 0.1<byte value="xd"/>Standard curves of immunoassays: ten curve models, the picture, the fit report and concentrations.<byte value="xd"/>Thanks to every laboratory colleague who gave ideas and test data.</translation>
    </message>
    <message>
        <source>错误: 稀释倍数必须是大于0的数字.</source>
        <translation>Error: the dilution must be a number above 0.</translation>
    </message>
    <message>
        <source>板图(&amp;W)...	Ctrl+M</source>
        <translation>Plate vie&amp;w...	Ctrl+M</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>是(&amp;Y)</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>否(&amp;N)</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>Models</name>
    <message>
        <source>&amp;Ymax 的值   </source>
        <translation>&amp;Ymax   </translation>
    </message>
    <message>
        <source>&amp;K 的值   </source>
        <translation>&amp;K   </translation>
    </message>
    <message>
        <source>&amp;n 的值   </source>
        <translation>&amp;n   </translation>
    </message>
    <message>
        <source>&amp;A 的值   </source>
        <translation>&amp;A   </translation>
    </message>
    <message>
        <source>&amp;B 的值   </source>
        <translation>&amp;B   </translation>
    </message>
    <message>
        <source>&amp;a 的值   </source>
        <translation>&amp;a   </translation>
    </message>
    <message>
        <source>&amp;b 的值   </source>
        <translation>&amp;b   </translation>
    </message>
    <message>
        <source>a 的值   </source>
        <translation>a   </translation>
    </message>
    <message>
        <source>b 的值   </source>
        <translation>b   </translation>
    </message>
    <message>
        <source>&amp;n 的值</source>
        <translation>&amp;n</translation>
    </message>
    <message>
        <source>&amp;C 的值   </source>
        <translation>&amp;C   </translation>
    </message>
    <message>
        <source>&amp;D 的值   </source>
        <translation>&amp;D   </translation>
    </message>
    <message>
        <source>&amp;Ymin 的值   </source>
        <translation>&amp;Ymin   </translation>
    </message>
    <message>
        <source>&amp;A的值   </source>
        <translation>&amp;A   </translation>
    </message>
    <message>
        <source>&amp;K的值   </source>
        <translation>&amp;K   </translation>
    </message>
</context>
<context>
    <name>ParamDialog</name>
    <message>
        <source>回归参数初值修改</source>
        <translation>Initial parameters</translation>
    </message>
    <message>
        <source>参数</source>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>参数&amp;1   </source>
        <translation>Parameter &amp;1   </translation>
    </message>
    <message>
        <source>参数&amp;2   </source>
        <translation>Parameter &amp;2   </translation>
    </message>
    <message>
        <source>参数&amp;3   </source>
        <translation>Parameter &amp;3   </translation>
    </message>
    <message>
        <source>参数&amp;4   </source>
        <translation>Parameter &amp;4   </translation>
    </message>
    <message>
        <source>参数&amp;5   </source>
        <translation>Parameter &amp;5   </translation>
    </message>
    <message>
        <source>---</source>
        <translation>---</translation>
    </message>
    <message>
        <source>修改(&amp;M)</source>
        <translation>&amp;Modify</translation>
    </message>
    <message>
        <source>继续(&amp;C)</source>
        <translation>&amp;Continue</translation>
    </message>
    <message>
        <source>你所输入的不是数字格式, 请重新检查输入</source>
        <translation>What you entered is not a number; please check it</translation>
    </message>
</context>
<context>
    <name>Picture</name>
    <message>
        <source>剂量≤0的标准点画在左边框上 (空心圆)</source>
        <translation>Standards with dose ≤ 0 drawn on the left edge (open circles)</translation>
    </message>
    <message>
        <source>X≤0的标准点画在左边框上 (空心圆)</source>
        <translation>Standards with X ≤ 0 drawn on the left edge (open circles)</translation>
    </message>
</context>
<context>
    <name>Plate</name>
    <message>
        <source>第%1行</source>
        <translation>line %1</translation>
    </message>
    <message>
        <source>板 %1 第 %2 行</source>
        <translation>plate %1 line %2</translation>
    </message>
    <message>
        <source> (孔 %1)</source>
        <translation> (well %1)</translation>
    </message>
    <message>
        <source>: 供试品孔没有样品名, 而本板其他供试品孔有样品名</source>
        <translation>: a test well without a sample name, while other test wells of the plate have one</translation>
    </message>
    <message>
        <source>标准品</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>供试品</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>孔没有读数, 未用于计算</source>
        <translation> well without a reading, not used</translation>
    </message>
    <message>
        <source>供试品 %1 </source>
        <translation>test %1 </translation>
    </message>
    <message>
        <source>板 %1: %2的标示效价不一致 (第 %3 行 %4, 第 %5 行 %6)</source>
        <translation>plate %1: the assigned potency of %2differs (line %3 %4, line %5 %6)</translation>
    </message>
    <message>
        <source>板 %1 没有标准品孔 (类型 std), 不能计算相对效价</source>
        <translation>plate %1 has no standard wells (kind std): no relative potency</translation>
    </message>
    <message>
        <source>板 %1 没有供试品孔 (类型 test), 不能计算相对效价</source>
        <translation>plate %1 has no test wells (kind test): no relative potency</translation>
    </message>
    <message>
        <source>板 </source>
        <translation>Plate </translation>
    </message>
    <message>
        <source>说明: </source>
        <translation>Note: </translation>
    </message>
    <message>
        <source>没有空白孔, 不能扣除本底</source>
        <translation>no blank wells, no background to subtract</translation>
    </message>
    <message>
        <source>错误: 您输入的不是有效的数字格式 (%1), 文件没有保存.</source>
        <translation>Error: what you entered is not a valid number (%1); the file was not saved.</translation>
    </message>
    <message>
        <source>板 %1 有 %2 个标准孔, 数据表最多只能容纳 %3 个. 文件没有打开.</source>
        <translation>Plate %1 has %2 standard wells; the sheet holds at most %3. The file was not opened.</translation>
    </message>
    <message>
        <source>错误: 本底输入框中的内容不是有效的数字格式 (扣除本底), 文件没有保存.</source>
        <translation>Error: the background box does not hold a valid number (background); the file was not saved.</translation>
    </message>
    <message>
        <source>, 回收率 </source>
        <translation>, recovery </translation>
    </message>
    <message>
        <source>质控不合格: </source>
        <translation>QC rejected: </translation>
    </message>
</context>
<context>
    <name>PlateFile</name>
    <message>
        <source>unterminated quote</source>
        <translation>unterminated quote</translation>
    </message>
    <message>
        <source>a zip archive (an xlsx workbook?), not a CSV or TSV text: save the sheet as CSV, or as Unicode text</source>
        <translation>a zip archive (an xlsx workbook?), not a CSV or TSV text: save the sheet as CSV, or as Unicode text</translation>
    </message>
    <message>
        <source>an Excel 97-2003 workbook (or another compound document), not a CSV or TSV text: save the sheet as CSV</source>
        <translation>an Excel 97-2003 workbook (or another compound document), not a CSV or TSV text: save the sheet as CSV</translation>
    </message>
    <message>
        <source>UTF-16 text without its byte order mark: save it as UTF-8, or as Unicode text (UTF-16 with its mark)</source>
        <translation>UTF-16 text without its byte order mark: save it as UTF-8, or as Unicode text (UTF-16 with its mark)</translation>
    </message>
    <message>
        <source>invalid UTF-8</source>
        <translation>invalid UTF-8</translation>
    </message>
    <message>
        <source>invalid UTF-8 (not GB18030 either)</source>
        <translation>invalid UTF-8 (not GB18030 either)</translation>
    </message>
    <message>
        <source>a row longer than 64 MiB (a quote that is never closed?)</source>
        <translation>a row longer than 64 MiB (a quote that is never closed?)</translation>
    </message>
    <message>
        <source>a tab</source>
        <translation>a tab</translation>
    </message>
    <message>
        <source>empty file</source>
        <translation>empty file</translation>
    </message>
    <message>
        <source>no header line (only setting and comment lines)</source>
        <translation>no header line (only setting and comment lines)</translation>
    </message>
    <message>
        <source>empty column name</source>
        <translation>empty column name</translation>
    </message>
    <message>
        <source>unknown column %1</source>
        <translation>unknown column %1</translation>
    </message>
    <message>
        <source>too many columns</source>
        <translation>too many columns</translation>
    </message>
    <message>
        <source>duplicate column &apos;%1&apos;</source>
        <translation>duplicate column &apos;%1&apos;</translation>
    </message>
    <message>
        <source>no response column</source>
        <translation>no response column</translation>
    </message>
    <message>
        <source>more cells than columns</source>
        <translation>more cells than columns</translation>
    </message>
    <message>
        <source>mixed delimiters: %1 in this row, %2 in the header</source>
        <translation>mixed delimiters: %1 in this row, %2 in the header</translation>
    </message>
    <message>
        <source>short row: %1 cell, the header has %2 (no &apos;%3&apos; cell)</source>
        <translation>short row: %1 cell, the header has %2 (no &apos;%3&apos; cell)</translation>
    </message>
    <message>
        <source>short row: %1 cells, the header has %2 (no &apos;%3&apos; cell)</source>
        <translation>short row: %1 cells, the header has %2 (no &apos;%3&apos; cell)</translation>
    </message>
    <message>
        <source>not a number: %1</source>
        <translation>not a number: %1</translation>
    </message>
    <message>
        <source>unknown kind %1</source>
        <translation>unknown kind %1</translation>
    </message>
    <message>
        <source>dilution not above 0: %1</source>
        <translation>dilution not above 0: %1</translation>
    </message>
    <message>
        <source>assigned potency not above 0: %1</source>
        <translation>assigned potency not above 0: %1</translation>
    </message>
    <message>
        <source>%1 without a dose</source>
        <translation>%1 without a dose</translation>
    </message>
    <message>
        <source>%1 without a response</source>
        <translation>%1 without a response</translation>
    </message>
    <message>
        <source>plate %1 has more than %2 wells (the most one plate may have)</source>
        <translation>plate %1 has more than %2 wells (the most one plate may have)</translation>
    </message>
    <message>
        <source>well %1 of plate %2 again (first on line %3)</source>
        <translation>well %1 of plate %2 again (first on line %3)</translation>
    </message>
    <message>
        <source>a power of the dose</source>
        <translation>a power of the dose</translation>
    </message>
    <message>
        <source>the logarithm of the dose</source>
        <translation>the logarithm of the dose</translation>
    </message>
    <message>
        <source>%1 is a setting of reader exports, not of plate files</source>
        <translation>%1 is a setting of reader exports, not of plate files</translation>
    </message>
    <message>
        <source>unknown setting %1 (did you mean &apos;%2&apos;?)</source>
        <translation>unknown setting %1 (did you mean &apos;%2&apos;?)</translation>
    </message>
    <message>
        <source>unknown setting %1 (the settings:</source>
        <translation>unknown setting %1 (the settings:</translation>
    </message>
    <message>
        <source>; a comment line has no colon after its first word)</source>
        <translation>; a comment line has no colon after its first word)</translation>
    </message>
    <message>
        <source>the %1 model takes %2, no dose below 0</source>
        <translation>the %1 model takes %2, no dose below 0</translation>
    </message>
    <message>
        <source>negative dose %1: %2</source>
        <translation>negative dose %1: %2</translation>
    </message>
    <message>
        <source>dose %1 is %2 after the %3 X transform: %4</source>
        <translation>dose %1 is %2 after the %3 X transform: %4</translation>
    </message>
    <message>
        <source>unknown model &apos;%1&apos;</source>
        <translation>unknown model &apos;%1&apos;</translation>
    </message>
    <message>
        <source>const-term must be yes or no, not &apos;%1&apos;</source>
        <translation>const-term must be yes or no, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>general must be yes or no, not &apos;%1&apos;</source>
        <translation>general must be yes or no, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>unknown transform &apos;%1&apos;</source>
        <translation>unknown transform &apos;%1&apos;</translation>
    </message>
    <message>
        <source>background must be a number, &apos;blank&apos; or &apos;none&apos;, not &apos;%1&apos;</source>
        <translation>background must be a number, &apos;blank&apos; or &apos;none&apos;, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>engine must be precise or window, not &apos;%1&apos;</source>
        <translation>engine must be precise or window, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>weights must be none, 1/y or 1/y2, not &apos;%1&apos;</source>
        <translation>weights must be none, 1/y or 1/y2, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>a cell left of the well block: %1</source>
        <translation>a cell left of the well block: %1</translation>
    </message>
    <message>
        <source>a cell right of the well block: %1</source>
        <translation>a cell right of the well block: %1</translation>
    </message>
    <message>
        <source>column numbers 1 to %1: no plate is that wide (plates have 3, 4, 6, 8, 12, 24 or 48 columns)</source>
        <translation>column numbers 1 to %1: no plate is that wide (plates have 3, 4, 6, 8, 12, 24 or 48 columns)</translation>
    </message>
    <message>
        <source>row %1 where row %2 was expected</source>
        <translation>row %1 where row %2 was expected</translation>
    </message>
    <message>
        <source>row %1 ends after %2 of the plate&apos;s %3 columns</source>
        <translation>row %1 ends after %2 of the plate&apos;s %3 columns</translation>
    </message>
    <message>
        <source>row %1 beyond a %2 plate&apos;s rows A to %3</source>
        <translation>row %1 beyond a %2 plate&apos;s rows A to %3</translation>
    </message>
    <message>
        <source>row %1 missing: a %2 plate has rows A to %3</source>
        <translation>row %1 missing: a %2 plate has rows A to %3</translation>
    </message>
    <message>
        <source>no well block (a line of column numbers 1, 2, 3, ... and below it lines starting with the row letters A, B, C, ...)</source>
        <translation>no well block (a line of column numbers 1, 2, 3, ... and below it lines starting with the row letters A, B, C, ...)</translation>
    </message>
    <message>
        <source>file larger than 256 MiB</source>
        <translation>file larger than 256 MiB</translation>
    </message>
    <message>
        <source>cannot open</source>
        <translation>cannot open</translation>
    </message>
    <message>
        <source>cannot read</source>
        <translation>cannot read</translation>
    </message>
    <message>
        <source>is a folder</source>
        <translation>is a folder</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>no block labelled %1 to subtract (the blocks: %2)</source>
        <translation>no block labelled %1 to subtract (the blocks: %2)</translation>
    </message>
    <message>
        <source>every block is labelled %1: none to subtract the reference from</source>
        <translation>every block is labelled %1: none to subtract the reference from</translation>
    </message>
    <message>
        <source>%1 reference blocks %2 for %3 other blocks: one reference serves every block, or each block has its own, in order</source>
        <translation>%1 reference blocks %2 for %3 other blocks: one reference serves every block, or each block has its own, in order</translation>
    </message>
    <message>
        <source>the reference block is a %1 plate, &apos;%2&apos; a %3 one</source>
        <translation>the reference block is a %1 plate, &apos;%2&apos; a %3 one</translation>
    </message>
    <message>
        <source>the reading less the reference&apos;s is not a finite number: %1 - %2</source>
        <translation>the reading less the reference&apos;s is not a finite number: %1 - %2</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is a %2 plate, the layout %3 is for %4 wells</source>
        <translation>&apos;%1&apos; is a %2 plate, the layout %3 is for %4 wells</translation>
    </message>
    <message>
        <source>well %1 is not on the %2 plate &apos;%3&apos; of %4</source>
        <translation>well %1 is not on the %2 plate &apos;%3&apos; of %4</translation>
    </message>
    <message>
        <source>no reading for the layout&apos;s %1 %2 (&apos;%3&apos;%4)</source>
        <translation>no reading for the layout&apos;s %1 %2 (&apos;%3&apos;%4)</translation>
    </message>
    <message>
        <source># layout: %1 must be a file in the export&apos;s folder or below it (a relative path without &apos;..&apos;)</source>
        <translation># layout: %1 must be a file in the export&apos;s folder or below it (a relative path without &apos;..&apos;)</translation>
    </message>
    <message>
        <source>no layout: give the layout file, or name it in a line &apos;# layout: FILE&apos; above the readings</source>
        <translation>no layout: give the layout file, or name it in a line &apos;# layout: FILE&apos; above the readings</translation>
    </message>
    <message>
        <source>text outside the layout&apos;s blocks: %1</source>
        <translation>text outside the layout&apos;s blocks: %1</translation>
    </message>
    <message>
        <source>a layout block without its variable&apos;s name (%1) in its top-left cell</source>
        <translation>a layout block without its variable&apos;s name (%1) in its top-left cell</translation>
    </message>
    <message>
        <source>%1 is no layout variable (%2)</source>
        <translation>%1 is no layout variable (%2)</translation>
    </message>
    <message>
        <source>a second &apos;%1&apos; block</source>
        <translation>a second &apos;%1&apos; block</translation>
    </message>
    <message>
        <source>a %1 block in a %2 layout</source>
        <translation>a %1 block in a %2 layout</translation>
    </message>
    <message>
        <source>no layout: neither blocks of the plate&apos;s shape (a variable&apos;s name, then the column numbers 1, 2, 3, ...; below, the rows A, B, C, ...) nor a header with a &apos;well&apos; column</source>
        <translation>no layout: neither blocks of the plate&apos;s shape (a variable&apos;s name, then the column numbers 1, 2, 3, ...; below, the rows A, B, C, ...) nor a header with a &apos;well&apos; column</translation>
    </message>
    <message>
        <source>a layout has no &apos;%1&apos; column: the responses come from the reader&apos;s file, one layout serves every plate</source>
        <translation>a layout has no &apos;%1&apos; column: the responses come from the reader&apos;s file, one layout serves every plate</translation>
    </message>
    <message>
        <source>a layout row without its well</source>
        <translation>a layout row without its well</translation>
    </message>
    <message>
        <source>not a well&apos;s name: %1</source>
        <translation>not a well&apos;s name: %1</translation>
    </message>
    <message>
        <source>line %1</source>
        <translation>line %1</translation>
    </message>
    <message>
        <source>well %1 named twice (first at %2)</source>
        <translation>well %1 named twice (first at %2)</translation>
    </message>
    <message>
        <source>the layout names no well</source>
        <translation>the layout names no well</translation>
    </message>
    <message>
        <source>model &apos;%1&apos; cannot be compared (line, logistic, 4pl, 5pl, hill, exp)</source>
        <translation>model &apos;%1&apos; cannot be compared (line, logistic, 4pl, 5pl, hill, exp)</translation>
    </message>
    <message>
        <source>compare needs two models or more, e.g. 4pl,5pl</source>
        <translation>compare needs two models or more, e.g. 4pl,5pl</translation>
    </message>
    <message>
        <source>guideline must be lba or chromatography, not &apos;%1&apos;</source>
        <translation>guideline must be lba or chromatography, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>%1 must be one or two percentages 0..100, e.g. 20,25, not &apos;%2&apos;</source>
        <translation>%1 must be one or two percentages 0..100, e.g. 20,25, not &apos;%2&apos;</translation>
    </message>
    <message>
        <source>qc-fraction must be one or two percentages 0..100, e.g. 67,50, not &apos;%1&apos;</source>
        <translation>qc-fraction must be one or two percentages 0..100, e.g. 67,50, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>exclude-outliers must be yes or no, not &apos;%1&apos;</source>
        <translation>exclude-outliers must be yes or no, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>not UTF-8, read as GB18030</source>
        <translation>not UTF-8, read as GB18030</translation>
    </message>
    <message>
        <source>no wells: the header has no rows below it</source>
        <translation>no wells: the header has no rows below it</translation>
    </message>
    <message>
        <source>the file changed while it was read</source>
        <translation>the file changed while it was read</translation>
    </message>
    <message>
        <source>cannot make a temporary file in %1</source>
        <translation>cannot make a temporary file in %1</translation>
    </message>
    <message>
        <source>cannot write a temporary copy</source>
        <translation>cannot write a temporary copy</translation>
    </message>
    <message>
        <source>cannot read a temporary copy</source>
        <translation>cannot read a temporary copy</translation>
    </message>
    <message>
        <source>unknown potency model &apos;%1&apos; (parallel-line, 4pl or 5pl)</source>
        <translation>unknown potency model &apos;%1&apos; (parallel-line, 4pl or 5pl)</translation>
    </message>
    <message>
        <source>design must be cr, blocks or latin, not &apos;%1&apos;</source>
        <translation>design must be cr, blocks or latin, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>doses must be ranks of the doses in ascending order, FIRST-LAST (e.g. 2-5), FIRST- or all, for every preparation or as NAME=2-5 for one, separated by &apos;;&apos;, not &apos;%1&apos;</source>
        <translation>doses must be ranks of the doses in ascending order, FIRST-LAST (e.g. 2-5), FIRST- or all, for every preparation or as NAME=2-5 for one, separated by &apos;;&apos;, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>equivalence must be LOW,HIGH with 0 &lt; LOW &lt; HIGH (e.g. 0.8,1.25) for every ratio, or slope=, range= or asymmetry=LOW,HIGH for one, separated by &apos;;&apos;, not &apos;%1&apos;</source>
        <translation>equivalence must be LOW,HIGH with 0 &lt; LOW &lt; HIGH (e.g. 0.8,1.25) for every ratio, or slope=, range= or asymmetry=LOW,HIGH for one, separated by &apos;;&apos;, not &apos;%1&apos;</translation>
    </message>
</context>
<context>
    <name>PlateFiles</name>
    <message>
        <source>未命名</source>
        <translation>untitled</translation>
    </message>
    <message>
        <source>打开 </source>
        <translation>Opening </translation>
    </message>
    <message>
        <source> 时有下列说明 (布局中没有的孔不读入; 读数是读板仪的标记, 如 OVRFLW, 的孔不参加拟合):</source>
        <translation> gave these notes (wells missing from the layout are not read; wells whose reading is a reader mark such as OVRFLW are not fitted):</translation>
    </message>
    <message>
        <source><byte value="xd"/>... 另有 </source>
        <translation><byte value="xd"/>... and </translation>
    </message>
    <message>
        <source> 条</source>
        <translation> more</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>打开板文件</source>
        <translation>Open plate file</translation>
    </message>
    <message>
        <source>板文件和读板仪导出文件 (*.csv *.tsv *.txt *.xlsx);;所有文件 (*)</source>
        <translation>Plate files and reader exports (*.csv *.tsv *.txt *.xlsx);;All files (*)</translation>
    </message>
    <message>
        <source>保存板文件</source>
        <translation>Save plate file</translation>
    </message>
    <message>
        <source>CSV 板文件 (*.csv);;所有文件 (*)</source>
        <translation>CSV plate files (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>选择板</source>
        <translation>Choose a plate</translation>
    </message>
    <message>
        <source>文件 %1 中有 %2 个板, 请选择要打开的板:</source>
        <translation>The file %1 holds %2 plates. Choose the plate to open:</translation>
    </message>
    <message>
        <source>选择板布局文件 (%1)</source>
        <translation>Choose the plate layout (%1)</translation>
    </message>
    <message>
        <source>板布局 (*.csv *.tsv *.txt *.xlsx)</source>
        <translation>Plate layouts (*.csv *.tsv *.txt *.xlsx)</translation>
    </message>
    <message>
        <source>所有文件 (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>打开(&amp;O)</source>
        <translation>&amp;Open</translation>
    </message>
    <message>
        <source>选择工作表</source>
        <translation>Choose a worksheet</translation>
    </message>
    <message>
        <source>工作簿 %1 中有 %2 个工作表, 请选择读数所在的工作表:</source>
        <translation>The workbook %1 has %2 worksheets. Choose the one with the readings:</translation>
    </message>
    <message>
        <source>参比波长</source>
        <translation>Reference wavelength</translation>
    </message>
    <message>
        <source>%1 中有 %2 个波长的读数: %3.
是否逐孔减去参比波长 %4 的读数 (%5)?
不扣除时, 每个波长的读数各作为一块板打开.</source>
        <translation>%1 holds readings at %2 wavelengths: %3.
Subtract the reference wavelength %4 well by well (%5)?
Without it, each wavelength opens as a plate of its own.</translation>
    </message>
    <message>
        <source>扣除 %1(&amp;S)</source>
        <translation>&amp;Subtract %1</translation>
    </message>
    <message>
        <source>不扣除(&amp;N)</source>
        <translation>&amp;Not subtract</translation>
    </message>
    <message>
        <source> (读板仪导出)</source>
        <translation> (reader export)</translation>
    </message>
    <message>
        <source>数据表中的内容尚未保存.</source>
        <translation>The sheet has not been saved.</translation>
    </message>
    <message>
        <source>对 %1 的修改尚未保存.</source>
        <translation>The changes to %1 have not been saved.</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>您确定要放弃这些修改, 打开另一个文件吗?</source>
        <translation>Do you want to drop these changes and open another file?</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>您确定要清除吗?</source>
        <translation>Do you want to clear it?</translation>
    </message>
    <message>
        <source>先保存(&amp;S)</source>
        <translation>&amp;Save first</translation>
    </message>
    <message>
        <source>是(&amp;Y)</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>否(&amp;N)</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>-板.csv</source>
        <translation>-plate.csv</translation>
    </message>
    <message>
        <source>不能打开文件:<byte value="xd"/></source>
        <translation>The file cannot be opened:<byte value="xd"/></translation>
    </message>
    <message>
        <source>%1    (%2 孔)</source>
        <translation>%1    (%2 wells)</translation>
    </message>
    <message>
        <source>读板仪导出文件</source>
        <translation>Reader export</translation>
    </message>
    <message>
        <source>不能保存文件:<byte value="xd"/></source>
        <translation>The file cannot be saved:<byte value="xd"/></translation>
    </message>
    <message>
        <source> 是打开的读板仪导出文件, 保存不会改写它. 请另选一个文件名.</source>
        <translation> is the open reader export, which saving does not overwrite. Please choose another file name.</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>计算器中的下列输入不是有效的数字, 没有写入文件:<byte value="xd"/></source>
        <translation>These entries of the calculator are not valid numbers and were not written:<byte value="xd"/></translation>
    </message>
    <message>
        <source>, 文件没有保存.</source>
        <translation>; the file was not saved.</translation>
    </message>
    <message>
        <source>(没有最近打开的文件)</source>
        <translation>(no recent files)</translation>
    </message>
    <message>
        <source>清除最近文件列表</source>
        <translation>Clear the recent files</translation>
    </message>
    <message>
        <source>您确定您真的要退出Quorvel计算程序吗?</source>
        <translation>Do you really want to quit Quorvel Calc?</translation>
    </message>
</context>
<context>
    <name>PlateMap</name>
    <message>
        <source>%1 孔没有板上的孔位, 未画出</source>
        <translation>%1 wells without a place on the plate, not drawn</translation>
    </message>
    <message>
        <source>反应值</source>
        <translation>Response</translation>
    </message>
    <message>
        <source>无数值</source>
        <translation>no values</translation>
    </message>
    <message>
        <source>无读数</source>
        <translation>no reading</translation>
    </message>
    <message>
        <source>标准</source>
        <translation>standard</translation>
    </message>
    <message>
        <source>样品</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>空白</source>
        <translation>blank</translation>
    </message>
    <message>
        <source>预测</source>
        <translation>predict</translation>
    </message>
    <message>
        <source>质控</source>
        <translation>QC</translation>
    </message>
    <message>
        <source>锚点</source>
        <translation>anchor</translation>
    </message>
    <message>
        <source>供试品</source>
        <translation>test</translation>
    </message>
    <message>
        <source>排除</source>
        <translation>excluded</translation>
    </message>
    <message>
        <source>标记</source>
        <translation>flagged</translation>
    </message>
</context>
<context>
    <name>PlateView</name>
    <message>
        <source>标准</source>
        <translation>standard</translation>
    </message>
    <message>
        <source>样品</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>空白</source>
        <translation>blank</translation>
    </message>
    <message>
        <source>预测</source>
        <translation>predict</translation>
    </message>
    <message>
        <source>质控</source>
        <translation>QC</translation>
    </message>
    <message>
        <source>锚点</source>
        <translation>anchor</translation>
    </message>
    <message>
        <source>供试品</source>
        <translation>test</translation>
    </message>
    <message>
        <source> (没有数值)</source>
        <translation> (no value)</translation>
    </message>
    <message>
        <source>板图</source>
        <translation>Plate view</translation>
    </message>
    <message>
        <source>数据表中有不是数字的格子, 板图没有更新.</source>
        <translation>The sheet has cells that are not numbers; the plate view was not updated.</translation>
    </message>
    <message>
        <source>数据表中键入的孔没有孔位, 不能画在板上. 打开板文件或读板仪导出文件, 板图就显示每个孔.</source>
        <translation>Wells typed into the sheet have no places on a plate. Open a plate file or a reader export and the plate view shows every well.</translation>
    </message>
    <message>
        <source>拟合以后, 板图在不合格的标准品和结果有标记的样品上加标记.</source>
        <translation>After a fit, the plate view marks the rejected standards and the samples whose results are flagged.</translation>
    </message>
    <message>
        <source>按当前的拟合, 没有孔带标记.</source>
        <translation>With the current fit, no well is flagged.</translation>
    </message>
    <message>
        <source>按当前的拟合, %1 个孔带标记 (右上角的橙红色三角).</source>
        <translation>With the current fit, %1 wells are flagged (the orange-red corner).</translation>
    </message>
    <message>
        <source>指向或单击一个孔 (也可以用方向键), 这里显示它的孔位、类型、样品名、剂量和反应值.</source>
        <translation>Point at or click a well (or use the arrow keys) to see its place, kind, sample, dose and response here.</translation>
    </message>
    <message>
        <source>    空: 板上这个孔位没有孔.</source>
        <translation>    empty: no well at this place.</translation>
    </message>
    <message>
        <source>%1    类型 %2    样品名 %3    剂量 %4    反应值 %5</source>
        <translation>%1    kind %2    sample %3    dose %4    response %5</translation>
    </message>
    <message>
        <source>稀释倍数 %1</source>
        <translation>dilution %1</translation>
    </message>
    <message>
        <source>已排除</source>
        <translation>excluded</translation>
    </message>
    <message>
        <source>标记: </source>
        <translation>Flags: </translation>
    </message>
    <message>
        <source>这个孔位有 %1 个孔, 显示的是第一个</source>
        <translation>%1 wells at this place, the first shown</translation>
    </message>
    <message>
        <source>拟合以后, 板图按运行判定在不合格的标准品和质控、离群值和结果有标记的样品上加标记.</source>
        <translation>After a fit, the plate view marks what the run acceptance flags: the rejected standards and QCs, the outliers and the samples whose results are flagged.</translation>
    </message>
    <message>
        <source>按当前的拟合和运行判定, 没有孔带标记.</source>
        <translation>With the current fit and its run acceptance, no well is flagged.</translation>
    </message>
    <message>
        <source>按当前的拟合和运行判定, %1 个孔带标记 (右上角的橙红色三角).</source>
        <translation>With the current fit and its run acceptance, %1 wells are flagged (the orange-red corner).</translation>
    </message>
</context>
<context>
    <name>Potency</name>
    <message>
        <source>制剂 </source>
        <translation>preparation </translation>
    </message>
    <message>
        <source> 的孔 </source>
        <translation>, well </translation>
    </message>
    <message>
        <source>相对效价测定需要一个标准品和至少一个供试品</source>
        <translation>A relative potency needs a standard and at least one test preparation</translation>
    </message>
    <message>
        <source>置信水平必须在0和1之间</source>
        <translation>The confidence level must lie between 0 and 1</translation>
    </message>
    <message>
        <source>反应值的变换无效</source>
        <translation>The response transform is not valid</translation>
    </message>
    <message>
        <source>随机区组和拉丁方设计只用于平行线模型</source>
        <translation>Randomised blocks and Latin squares apply to the parallel-line model only</translation>
    </message>
    <message>
        <source>制剂名称重复: </source>
        <translation>Preparation named twice: </translation>
    </message>
    <message>
        <source> 没有数据</source>
        <translation> has no data</translation>
    </message>
    <message>
        <source> 的标示效价必须是大于0的数</source>
        <translation>: the assigned potency must be a number above 0</translation>
    </message>
    <message>
        <source>: 剂量必须是大于0的数</source>
        <translation>: the dose must be a number above 0</translation>
    </message>
    <message>
        <source> 的剂量选择无效</source>
        <translation>: the dose choice is not valid</translation>
    </message>
    <message>
        <source>: 反应值不能做所选的变换</source>
        <translation>: the response cannot take the chosen transform</translation>
    </message>
    <message>
        <source>随机区组设计: </source>
        <translation>Randomised blocks: </translation>
    </message>
    <message>
        <source> 没有区组</source>
        <translation> has no block</translation>
    </message>
    <message>
        <source>拉丁方设计: </source>
        <translation>Latin square: </translation>
    </message>
    <message>
        <source> 没有行和列</source>
        <translation> has no row and column</translation>
    </message>
    <message>
        <source>计算时出现运算错误</source>
        <translation>an arithmetic error occurred</translation>
    </message>
    <message>
        <source>平行线模型的最小二乘计算没有收敛</source>
        <translation>The least squares of the parallel-line model did not converge</translation>
    </message>
    <message>
        <source>制剂与区组混杂, 设计与数据不符</source>
        <translation>Preparations confounded with blocks: the design does not fit the data</translation>
    </message>
    <message>
        <source>制剂与行或列混杂, 设计与数据不符</source>
        <translation>Preparations confounded with rows or columns: the design does not fit the data</translation>
    </message>
    <message>
        <source>每个制剂都只有一个剂量, 不能估计斜率</source>
        <translation>Every preparation has one dose only: no slope can be estimated</translation>
    </message>
    <message>
        <source>标准品</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>: 名称和标示效价写在每对列的第一列 (剂量列)</source>
        <translation>: the name and assigned potency go in the first column of each pair (the dose column)</translation>
    </message>
    <message>
        <source> 的标示效价不是有效的数字格式: </source>
        <translation>: the assigned potency is not a valid number: </translation>
    </message>
    <message>
        <source>有反应值而没有剂量</source>
        <translation>a response without a dose</translation>
    </message>
    <message>
        <source>有剂量而没有反应值</source>
        <translation>a dose without a response</translation>
    </message>
    <message>
        <source>: 剂量不是有效的数字格式: </source>
        <translation>: the dose is not a valid number: </translation>
    </message>
    <message>
        <source>: 反应值不是有效的数字格式: </source>
        <translation>: the response is not a valid number: </translation>
    </message>
    <message>
        <source>标准品 (第一对列) 没有数据</source>
        <translation>The standard (first column pair) has no data</translation>
    </message>
    <message>
        <source> 有数据, 但没有制剂名称</source>
        <translation> has data but no preparation name</translation>
    </message>
    <message>
        <source>没有供试品的数据 (从第二对列起, 每个供试品一对列)</source>
        <translation>No test preparation has data (from the second column pair on, one pair per test)</translation>
    </message>
    <message>
        <source>说明: </source>
        <translation>Note: </translation>
    </message>
    <message>
        <source>完全随机设计</source>
        <translation>Completely randomised</translation>
    </message>
    <message>
        <source>随机区组设计</source>
        <translation>Randomised blocks</translation>
    </message>
    <message>
        <source>拉丁方设计</source>
        <translation>Latin square</translation>
    </message>
    <message>
        <source>相对效价测定</source>
        <translation>Relative potency assay</translation>
    </message>
    <message>
        <source>模型</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>设计</source>
        <translation>Design</translation>
    </message>
    <message>
        <source>反应值变换</source>
        <translation>Response transform</translation>
    </message>
    <message>
        <source>剂量</source>
        <translation>Dose</translation>
    </message>
    <message>
        <source>稀释度 x 标示效价</source>
        <translation>dilution x assigned potency</translation>
    </message>
    <message>
        <source>按标示效价的单位</source>
        <translation>in the units of the assigned potency</translation>
    </message>
    <message>
        <source>制剂</source>
        <translation>Prep.</translation>
    </message>
    <message>
        <source>孔数</source>
        <translation>Wells</translation>
    </message>
    <message>
        <source>反应均值</source>
        <translation>Mean response</translation>
    </message>
    <message>
        <source>变换后均值</source>
        <translation>Transf. mean</translation>
    </message>
    <message>
        <source>供试品</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>  标示效价 </source>
        <translation>  assigned potency </translation>
    </message>
    <message>
        <source>* 不在直线部分, 未用于计算</source>
        <translation>* outside the linear part, not used</translation>
    </message>
    <message>
        <source>方差分析</source>
        <translation>Analysis of variance</translation>
    </message>
    <message>
        <source>变异来源</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>自由度</source>
        <translation>df</translation>
    </message>
    <message>
        <source>差方和</source>
        <translation>Sum of sq.</translation>
    </message>
    <message>
        <source>方差</source>
        <translation>Mean square</translation>
    </message>
    <message>
        <source>未能检验</source>
        <translation>not tested</translation>
    </message>
    <message>
        <source>通过</source>
        <translation>passed</translation>
    </message>
    <message>
        <source>不通过</source>
        <translation>failed</translation>
    </message>
    <message>
        <source>共同斜率 b</source>
        <translation>Common slope b</translation>
    </message>
    <message>
        <source>斜率的标准误</source>
        <translation>Standard error of the slope</translation>
    </message>
    <message>
        <source>相关系数 |r|</source>
        <translation>Correlation |r|</translation>
    </message>
    <message>
        <source>误差方差 s^2</source>
        <translation>Residual variance s^2</translation>
    </message>
    <message>
        <source>误差自由度</source>
        <translation>Residual df</translation>
    </message>
    <message>
        <source>可靠性检验</source>
        <translation>Validity tests</translation>
    </message>
    <message>
        <source>回归 (应显著)</source>
        <translation>Regression (sig. wanted)</translation>
    </message>
    <message>
        <source> (应不显著)</source>
        <translation> (n.s. wanted)</translation>
    </message>
    <message>
        <source>标准品曲线 (各制剂共用形状, 供试品的剂量乘以 R)</source>
        <translation>Standard curve (one shape for all preparations, the test doses times R)</translation>
    </message>
    <message>
        <source>参数</source>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>估计值</source>
        <translation>Estimate</translation>
    </message>
    <message>
        <source>标准误</source>
        <translation>Std. error</translation>
    </message>
    <message>
        <source>数据个数 N</source>
        <translation>Points N</translation>
    </message>
    <message>
        <source>自由度 N - p - k</source>
        <translation>df N - p - k</translation>
    </message>
    <message>
        <source>残差平方和</source>
        <translation>RSS</translation>
    </message>
    <message>
        <source>平行性 F 检验 (各制剂单独拟合)</source>
        <translation>Parallelism F test (each preparation fitted alone)</translation>
    </message>
    <message>
        <source>单独拟合的残差平方和</source>
        <translation>RSS of the separate fits</translation>
    </message>
    <message>
        <source>单独拟合的自由度</source>
        <translation>df of the separate fits</translation>
    </message>
    <message>
        <source>P (应不显著)</source>
        <translation>P (n.s. wanted)</translation>
    </message>
    <message>
        <source>斜率比</source>
        <translation>slope ratio</translation>
    </message>
    <message>
        <source>量程比</source>
        <translation>range ratio</translation>
    </message>
    <message>
        <source>不对称比</source>
        <translation>asymmetry ratio</translation>
    </message>
    <message>
        <source>等效性检验 (90%置信区间在界限之内为等效)</source>
        <translation>Equivalence tests (equivalent when the 90% interval lies within the bounds)</translation>
    </message>
    <message>
        <source>比值</source>
        <translation>Ratio</translation>
    </message>
    <message>
        <source>下限</source>
        <translation>Lower</translation>
    </message>
    <message>
        <source>上限</source>
        <translation>Upper</translation>
    </message>
    <message>
        <source>界限</source>
        <translation>Bounds</translation>
    </message>
    <message>
        <source>  结论</source>
        <translation>  Verdict</translation>
    </message>
    <message>
        <source>等效</source>
        <translation>equivalent</translation>
    </message>
    <message>
        <source>不等效</source>
        <translation>not equivalent</translation>
    </message>
    <message>
        <source>未检验 (</source>
        <translation>not tested (</translation>
    </message>
    <message>
        <source>结论</source>
        <translation>Verdict</translation>
    </message>
    <message>
        <source>不能判为等效</source>
        <translation>not shown equivalent</translation>
    </message>
    <message>
        <source>供试品 </source>
        <translation>Test </translation>
    </message>
    <message>
        <source>M 的标准误</source>
        <translation>Standard error of M</translation>
    </message>
    <message>
        <source>, 自由度 </source>
        <translation>, df </translation>
    </message>
    <message>
        <source>效价比 R</source>
        <translation>Potency ratio R</translation>
    </message>
    <message>
        <source>R 的</source>
        <translation>R, </translation>
    </message>
    <message>
        <source>可信限</source>
        <translation> limits</translation>
    </message>
    <message>
        <source>标示效价</source>
        <translation>Assigned potency</translation>
    </message>
    <message>
        <source>估计效价</source>
        <translation>Estimated potency</translation>
    </message>
    <message>
        <source>估计效价的</source>
        <translation>Estimated potency, </translation>
    </message>
    <message>
        <source>相对于标示效价(%)</source>
        <translation>Of the assigned potency (%)</translation>
    </message>
    <message>
        <source>可信限相对于标示效价(%)</source>
        <translation>Limits of the assigned (%)</translation>
    </message>
    <message>
        <source>可信限相对于估计效价(%)</source>
        <translation>Limits of the estimate (%)</translation>
    </message>
    <message>
        <source>可信限率 FL(%)</source>
        <translation>Limit ratio FL (%)</translation>
    </message>
    <message>
        <source>标记</source>
        <translation>Flags</translation>
    </message>
    <message>
        <source>平行线法 (反应对剂量的对数)</source>
        <translation>Parallel lines (response on log dose)</translation>
    </message>
    <message>
        <source>平行曲线 (四参数Logistic)</source>
        <translation>Parallel curves (4PL)</translation>
    </message>
    <message>
        <source>平行曲线 (五参数Logistic)</source>
        <translation>Parallel curves (5PL)</translation>
    </message>
    <message>
        <source>不变换</source>
        <translation>none</translation>
    </message>
    <message>
        <source>平方</source>
        <translation>square</translation>
    </message>
    <message>
        <source>平方根</source>
        <translation>square root</translation>
    </message>
    <message>
        <source>指数</source>
        <translation>exponential</translation>
    </message>
    <message>
        <source>倒数</source>
        <translation>reciprocal</translation>
    </message>
    <message>
        <source>误差没有自由度 (没有重复)</source>
        <translation>no residual degrees of freedom (no replicates)</translation>
    </message>
    <message>
        <source>自由度为 0</source>
        <translation>no degrees of freedom</translation>
    </message>
    <message>
        <source>误差方差为 0</source>
        <translation>residual variance 0</translation>
    </message>
    <message>
        <source>斜率为 0</source>
        <translation>slope 0</translation>
    </message>
    <message>
        <source>g &gt;= 1: 斜率与 0 无显著差异, 可信限无界</source>
        <translation>g &gt;= 1: the slope does not differ significantly from 0, the limits are unbounded</translation>
    </message>
    <message>
        <source>只有一个剂量, 不能估计斜率</source>
        <translation>one dose only, no slope</translation>
    </message>
    <message>
        <source>曲线拟合没有收敛</source>
        <translation>the curve fit did not converge</translation>
    </message>
    <message>
        <source>剂量或数据少于参数个数</source>
        <translation>fewer doses or points than parameters</translation>
    </message>
    <message>
        <source>拟合病态, 参数不能确定</source>
        <translation>ill-conditioned fit, the parameters are not determined</translation>
    </message>
    <message>
        <source>没有给出等效界限</source>
        <translation>no equivalence bounds given</translation>
    </message>
    <message>
        <source>分母为 0</source>
        <translation>denominator 0</translation>
    </message>
    <message>
        <source>有可信限的测定少于两次</source>
        <translation>fewer than two assays with limits</translation>
    </message>
    <message>
        <source>各次测定的标示效价不同, 合并的是效价的对数</source>
        <translation>the assays differ in assigned potency; the log potencies are combined</translation>
    </message>
    <message>
        <source>可信限无定义</source>
        <translation>limits undefined</translation>
    </message>
    <message>
        <source>各次估计值相同</source>
        <translation>all estimates equal</translation>
    </message>
    <message>
        <source>ln R 超出数值范围</source>
        <translation>ln R out of range</translation>
    </message>
    <message>
        <source>回归不显著</source>
        <translation>regression not significant</translation>
    </message>
    <message>
        <source>偏离平行显著</source>
        <translation>significant non-parallelism</translation>
    </message>
    <message>
        <source>偏离直线显著</source>
        <translation>significant non-linearity</translation>
    </message>
    <message>
        <source>g&gt;=1 可信限无界</source>
        <translation>g&gt;=1 limits unbounded</translation>
    </message>
    <message>
        <source>只有一个剂量</source>
        <translation>one dose only</translation>
    </message>
    <message>
        <source>没有重复</source>
        <translation>no replicates</translation>
    </message>
    <message>
        <source>设计不完整</source>
        <translation>incomplete design</translation>
    </message>
    <message>
        <source>拟合失败</source>
        <translation>fit failed</translation>
    </message>
    <message>
        <source>可靠性未能检验</source>
        <translation>validity not tested</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>制剂间</source>
        <translation>Preparations</translation>
    </message>
    <message>
        <source>回归</source>
        <translation>Regression</translation>
    </message>
    <message>
        <source>偏离平行</source>
        <translation>Non-parallelism</translation>
    </message>
    <message>
        <source>偏离直线</source>
        <translation>Non-linearity</translation>
    </message>
    <message>
        <source>处理间</source>
        <translation>Treatments</translation>
    </message>
    <message>
        <source>区组间</source>
        <translation>Blocks</translation>
    </message>
    <message>
        <source>行间</source>
        <translation>Rows</translation>
    </message>
    <message>
        <source>列间</source>
        <translation>Columns</translation>
    </message>
    <message>
        <source>误差</source>
        <translation>Residual error</translation>
    </message>
    <message>
        <source>总和</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>本次测定的标记</source>
        <translation>Flags of this assay</translation>
    </message>
    <message>
        <source>无</source>
        <translation>none</translation>
    </message>
    <message>
        <source>合并计算: 供试品 </source>
        <translation>Combined assays: test </translation>
    </message>
    <message>
        <source>测定</source>
        <translation>Assay</translation>
    </message>
    <message>
        <source>权重</source>
        <translation>Weight</translation>
    </message>
    <message>
        <source>: 未合并 (可信限无定义)</source>
        <translation>: not combined (limits undefined)</translation>
    </message>
    <message>
        <source>同质性检验 卡方</source>
        <translation>Homogeneity chi-square</translation>
    </message>
    <message>
        <source>  自由度 </source>
        <translation>  df </translation>
    </message>
    <message>
        <source>同质</source>
        <translation>homogeneous</translation>
    </message>
    <message>
        <source>不同质, 宜用半加权合并</source>
        <translation>heterogeneous, the semi-weighted mean fits</translation>
    </message>
    <message>
        <source>  t (自由度 </source>
        <translation>  t (df </translation>
    </message>
    <message>
        <source>  效价比 R</source>
        <translation>  Potency ratio R</translation>
    </message>
    <message>
        <source>  估计效价</source>
        <translation>  Estimated potency</translation>
    </message>
    <message>
        <source>加权合并</source>
        <translation>Weighted mean</translation>
    </message>
    <message>
        <source>半加权合并</source>
        <translation>Semi-weighted mean</translation>
    </message>
    <message>
        <source>不加权合并</source>
        <translation>Unweighted mean</translation>
    </message>
    <message>
        <source>剂量选择中的制剂 %1 不存在</source>
        <translation>The dose choice names a preparation %1 that does not exist</translation>
    </message>
    <message>
        <source>剂量按稀释度给出时, 制剂 %1 必须有标示效价</source>
        <translation>With doses given as dilutions, preparation %1 must have an assigned potency</translation>
    </message>
    <message>
        <source>所选的剂量使制剂 %1 没有数据</source>
        <translation>The chosen doses leave preparation %1 without data</translation>
    </message>
    <message>
        <source>第 %1 对列</source>
        <translation>column pair %1</translation>
    </message>
    <message>
        <source>%1 第 %2 行</source>
        <translation>%1, row %2</translation>
    </message>
</context>
<context>
    <name>PotencyDialog</name>
    <message>
        <source>相对效价</source>
        <translation>Relative potency</translation>
    </message>
    <message>
        <source>数据来源(&amp;D)</source>
        <translation>&amp;Data</translation>
    </message>
    <message>
        <source>模型(&amp;M)</source>
        <translation>&amp;Model</translation>
    </message>
    <message>
        <source>平行线法</source>
        <translation>Parallel lines</translation>
    </message>
    <message>
        <source>平行曲线 (四参数Logistic)</source>
        <translation>Parallel curves (4PL)</translation>
    </message>
    <message>
        <source>平行曲线 (五参数Logistic)</source>
        <translation>Parallel curves (5PL)</translation>
    </message>
    <message>
        <source>试验设计(&amp;G)</source>
        <translation>Desi&amp;gn</translation>
    </message>
    <message>
        <source>完全随机设计</source>
        <translation>Completely randomised</translation>
    </message>
    <message>
        <source>随机区组设计 (区组列)</source>
        <translation>Randomised blocks (block column)</translation>
    </message>
    <message>
        <source>拉丁方设计 (孔位的行和列)</source>
        <translation>Latin square (the wells&apos; rows and columns)</translation>
    </message>
    <message>
        <source>反应值变换(&amp;Y)</source>
        <translation>Response transform (&amp;Y)</translation>
    </message>
    <message>
        <source>不转换</source>
        <translation>None</translation>
    </message>
    <message>
        <source>对数(2为底)</source>
        <translation>Log base 2</translation>
    </message>
    <message>
        <source>对数(10为底)</source>
        <translation>Log base 10</translation>
    </message>
    <message>
        <source>平方</source>
        <translation>Square</translation>
    </message>
    <message>
        <source>平方根</source>
        <translation>Square root</translation>
    </message>
    <message>
        <source>指数</source>
        <translation>Exponential</translation>
    </message>
    <message>
        <source>倒数</source>
        <translation>Reciprocal</translation>
    </message>
    <message>
        <source>直线部分的剂量(&amp;I)</source>
        <translation>L&amp;inear part</translation>
    </message>
    <message>
        <source>从第 </source>
        <translation>dose </translation>
    </message>
    <message>
        <source> 个</source>
        <translation> </translation>
    </message>
    <message>
        <source>至第 </source>
        <translation>to dose </translation>
    </message>
    <message>
        <source>至最高剂量</source>
        <translation>to the highest</translation>
    </message>
    <message>
        <source>置信水平(&amp;F)</source>
        <translation>Con&amp;fidence</translation>
    </message>
    <message>
        <source> %</source>
        <translation> %</translation>
    </message>
    <message>
        <source>数据表(&amp;S): 每个制剂一对列 (剂量, 反应值), 第一对为标准品</source>
        <translation>&amp;Sheet: a column pair per preparation (dose, response), the standard first</translation>
    </message>
    <message>
        <source>增加供试品(&amp;N)</source>
        <translation>Add a test (&amp;N)</translation>
    </message>
    <message>
        <source>粘贴(&amp;P)</source>
        <translation>&amp;Paste</translation>
    </message>
    <message>
        <source>计算(&amp;L)</source>
        <translation>Ca&amp;lculate</translation>
    </message>
    <message>
        <source>复制(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>粘贴的数据超出数据表的大小 (最多 64 个制剂, 1000 行), 未粘贴.</source>
        <translation>The pasted data exceed the sheet (at most 64 preparations, 1000 rows); nothing was pasted.</translation>
    </message>
    <message>
        <source>供试品 </source>
        <translation>test </translation>
    </message>
    <message>
        <source>标示效价</source>
        <translation>Assigned</translation>
    </message>
    <message>
        <source>%1: 板 %2</source>
        <translation>%1: plate %2</translation>
    </message>
    <message>
        <source>%1: 全部板, 合并计算</source>
        <translation>%1: all plates, combined</translation>
    </message>
    <message>
        <source>下表中输入的数据</source>
        <translation>The data typed below</translation>
    </message>
    <message>
        <source>打开的板文件现在不能用于计算: </source>
        <translation>The open plate file cannot be used now: </translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>反应值</source>
        <translation>Response</translation>
    </message>
    <message>
        <source>剂量</source>
        <translation>Dose</translation>
    </message>
    <message>
        <source>未能计算</source>
        <translation>Not calculated</translation>
    </message>
    <message>
        <source>输入的数据</source>
        <translation>Typed data</translation>
    </message>
    <message>
        <source>本次测定没有标记</source>
        <translation>No flags in this assay</translation>
    </message>
    <message>
        <source>标记: </source>
        <translation>Flags: </translation>
    </message>
    <message>
        <source>板 </source>
        <translation>plate </translation>
    </message>
    <message>
        <source>未能计算: </source>
        <translation>Not calculated: </translation>
    </message>
    <message>
        <source>等效界限(&amp;Q)</source>
        <translation>E&amp;quivalence</translation>
    </message>
    <message>
        <source>不检验; 例如 0.8,1.25 或 slope=0.8,1.25</source>
        <translation>none; e.g. 0.8,1.25 or slope=0.8,1.25</translation>
    </message>
    <message>
        <source>文件中的设置行给出了以上的初始选择:</source>
        <translation>The choices above start from the file&apos;s setting lines:</translation>
    </message>
    <message>
        <source>等效界限: </source>
        <translation>Equivalence bounds: </translation>
    </message>
</context>
<context>
    <name>PotencyPicture</name>
    <message>
        <source>反应值 (</source>
        <translation>Response (</translation>
    </message>
    <message>
        <source>反应值</source>
        <translation>Response</translation>
    </message>
    <message>
        <source> (标准品)</source>
        <translation> (standard)</translation>
    </message>
    <message>
        <source>相对效价: </source>
        <translation>Relative potency: </translation>
    </message>
    <message>
        <source>未能计算: </source>
        <translation>Not calculated: </translation>
    </message>
    <message>
        <source>标记: </source>
        <translation>Flags: </translation>
    </message>
    <message>
        <source>剂量 x 标示效价 (对数坐标)</source>
        <translation>Dose x assigned potency (log scale)</translation>
    </message>
    <message>
        <source>剂量 (对数坐标)</source>
        <translation>Dose (log scale)</translation>
    </message>
    <message>
        <source>没有可画的数据</source>
        <translation>No data to draw</translation>
    </message>
</context>
<context>
    <name>Report</name>
    <message>
        <source>           X    Y-反应值    Y-平均值 CV(%)    Y-计算值      Y-残差</source>
        <translation>           X  Y-response      Y-mean CV(%)    Y-fitted  Y-residual</translation>
    </message>
    <message>
        <source>直线回归</source>
        <translation>Straight line</translation>
    </message>
    <message>
        <source>方程: y = a + b*x</source>
        <translation>Equation: y = a + b*x</translation>
    </message>
    <message>
        <source>二次曲线回归</source>
        <translation>Quadratic</translation>
    </message>
    <message>
        <source>方程: y = a + b*x + c*x^2</source>
        <translation>Equation: y = a + b*x + c*x^2</translation>
    </message>
    <message>
        <source>三次曲线回归</source>
        <translation>Cubic</translation>
    </message>
    <message>
        <source>方程: y = a + b*x + c*x^2 + d*x^3</source>
        <translation>Equation: y = a + b*x + c*x^2 + d*x^3</translation>
    </message>
    <message>
        <source>方程: y = </source>
        <translation>Equation: y = </translation>
    </message>
    <message>
        <source>指数曲线拟合</source>
        <translation>Exponential</translation>
    </message>
    <message>
        <source>Hill曲线拟合</source>
        <translation>Hill curve</translation>
    </message>
    <message>
        <source>方程: y = ymax * x^n / (k^n + x^n)</source>
        <translation>Equation: y = ymax * x^n / (k^n + x^n)</translation>
    </message>
    <message>
        <source>Logistic曲线拟合</source>
        <translation>Logistic curve</translation>
    </message>
    <message>
        <source>方程: y = B / [1 + e^(-a*x + b)]</source>
        <translation>Equation: y = B / [1 + e^(-a*x + b)]</translation>
    </message>
    <message>
        <source>方程: y = A + (B - A) / [1 + e^(-a*x + b)]</source>
        <translation>Equation: y = A + (B - A) / [1 + e^(-a*x + b)]</translation>
    </message>
    <message>
        <source>一般形式的</source>
        <translation>General form: </translation>
    </message>
    <message>
        <source>四参数Logistic曲线拟合</source>
        <translation>Four-parameter logistic</translation>
    </message>
    <message>
        <source>方程: y = (A - D) / [1 + (x/C)^B] + D</source>
        <translation>Equation: y = (A - D) / [1 + (x/C)^B] + D</translation>
    </message>
    <message>
        <source>五参数Logistic曲线拟合</source>
        <translation>Five-parameter logistic</translation>
    </message>
    <message>
        <source>方程: y = (A - D) / [(1 + (x/C)^B)]^n + D</source>
        <translation>Equation: y = (A - D) / [(1 + (x/C)^B)]^n + D</translation>
    </message>
    <message>
        <source>Logit-log 直线回归</source>
        <translation>Logit-log line</translation>
    </message>
    <message>
        <source>令 p = OD/OD0,         q = 1 - p,</source>
        <translation>If p = OD/OD0,         q = 1 - p,</translation>
    </message>
    <message>
        <source>   y = ln (p / q),     x = lg (浓度),</source>
        <translation>   y = ln (p / q),     x = lg (dose),</translation>
    </message>
    <message>
        <source>其中: OD  为反应值,</source>
        <translation>where OD  is the response,</translation>
    </message>
    <message>
        <source>      OD0 为浓度为 0 的反应值的均值,</source>
        <translation>      OD0 the mean response at dose 0,</translation>
    </message>
    <message>
        <source>则方程为:</source>
        <translation>the equation is:</translation>
    </message>
    <message>
        <source>数据个数  </source>
        <translation>Points  </translation>
    </message>
    <message>
        <source>残差平方和  </source>
        <translation>Residual sum of squares  </translation>
    </message>
</context>
<context>
    <name>Sheet</name>
    <message>
        <source>粘贴的数据会超出表格的127行或覆盖已有的数据, 未粘贴.</source>
        <translation>The pasted data would run past row 127 of the sheet or overwrite data; nothing was pasted.</translation>
    </message>
    <message>
        <source>错误: 您输入的不是有效的数字格式 (</source>
        <translation>Error: what you entered is not a valid number (</translation>
    </message>
    <message>
        <source>错误: 不能进行函数转换 (</source>
        <translation>Error: the transform cannot be applied (</translation>
    </message>
    <message>
        <source>该列第127行已有数据, 不能再插入空单元格, 否则该数据会丢失.</source>
        <translation>Row 127 of this column holds data; inserting a cell would lose it.</translation>
    </message>
    <message>
        <source>错误: 本底输入框中的内容不是有效的数字格式 (扣除本底)</source>
        <translation>Error: the background box does not hold a valid number (background)</translation>
    </message>
    <message>
        <source>必须有两对以上数据才能进行回归计算.</source>
        <translation>A fit needs at least two pairs of data.</translation>
    </message>
</context>
<context>
    <name>Statistics</name>
    <message>
        <source>低于定量下限</source>
        <translation>below LLOQ</translation>
    </message>
    <message>
        <source>高于定量上限</source>
        <translation>above ULOQ</translation>
    </message>
    <message>
        <source>无定量范围</source>
        <translation>no range</translation>
    </message>
    <message>
        <source>无结果</source>
        <translation>no result</translation>
    </message>
    <message>
        <source>CV过高</source>
        <translation>high CV</translation>
    </message>
    <message>
        <source>拟合病态</source>
        <translation>ill-conditioned</translation>
    </message>
    <message>
        <source>离群值</source>
        <translation>outlier</translation>
    </message>
    <message>
        <source>重复孔离群值</source>
        <translation>replicate outlier</translation>
    </message>
    <message>
        <source>钩状效应</source>
        <translation>hook</translation>
    </message>
    <message>
        <source>拟合失败</source>
        <translation>fit failed</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>说明: </source>
        <translation>Note: </translation>
    </message>
    <message>
        <source>参数</source>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>估计值</source>
        <translation>Estimate</translation>
    </message>
    <message>
        <source>标准误</source>
        <translation>Std. error</translation>
    </message>
    <message>
        <source>置信区间</source>
        <translation> conf. interval</translation>
    </message>
    <message>
        <source>数据个数 n</source>
        <translation>Points n</translation>
    </message>
    <message>
        <source>参数个数 p</source>
        <translation>Parameters p</translation>
    </message>
    <message>
        <source>自由度 n-p</source>
        <translation>Degrees of freedom n-p</translation>
    </message>
    <message>
        <source>残差平方和</source>
        <translation>Residual sum of squares</translation>
    </message>
    <message>
        <source>剩余标准差 s</source>
        <translation>Residual SD s</translation>
    </message>
    <message>
        <source>决定系数 R^2</source>
        <translation>R^2</translation>
    </message>
    <message>
        <source>r^2 (散布比)</source>
        <translation>r^2 (scatter ratio)</translation>
    </message>
    <message>
        <source>条件数</source>
        <translation>Condition number</translation>
    </message>
    <message>
        <source>拟合病态: 参数不能确定</source>
        <translation>Ill-conditioned fit: the parameters are not determined</translation>
    </message>
    <message>
        <source>回收率</source>
        <translation>Recovery</translation>
    </message>
    <message>
        <source>浓度</source>
        <translation>Conc.</translation>
    </message>
    <message>
        <source>孔数</source>
        <translation>Wells</translation>
    </message>
    <message>
        <source>Y-平均值</source>
        <translation>Y-mean</translation>
    </message>
    <message>
        <source>回算浓度</source>
        <translation>Back-calc.</translation>
    </message>
    <message>
        <source>回收率(%)</source>
        <translation>Recov.(%)</translation>
    </message>
    <message>
        <source>  判定</source>
        <translation>  Verdict</translation>
    </message>
    <message>
        <source>不判定</source>
        <translation>not judged</translation>
    </message>
    <message>
        <source>合格</source>
        <translation>accepted</translation>
    </message>
    <message>
        <source>不合格</source>
        <translation>rejected</translation>
    </message>
    <message>
        <source>* 最低和最高的判定水平 (非零, 不是锚点).</source>
        <translation>* The lowest and highest judged levels (not zero, not anchors).</translation>
    </message>
    <message>
        <source>* 最低和最高的非零水平.</source>
        <translation>* The lowest and highest levels above zero.</translation>
    </message>
    <message>
        <source>合格: |回收率 - 100| &lt;= </source>
        <translation>Accepted: |recovery - 100| &lt;= </translation>
    </message>
    <message>
        <source> 且 CV &lt;= </source>
        <translation> and CV &lt;= </translation>
    </message>
    <message>
        <source>定量范围: 无 (没有合格的水平)</source>
        <translation>Quantification range: none (no accepted level)</translation>
    </message>
    <message>
        <source>定量下限 LLOQ</source>
        <translation>LLOQ</translation>
    </message>
    <message>
        <source>定量上限 ULOQ</source>
        <translation>ULOQ</translation>
    </message>
    <message>
        <source>精密度曲线 (预测, 每个样品 </source>
        <translation>Precision profile (predicted, </translation>
    </message>
    <message>
        <source> 孔)</source>
        <translation> wells per sample)</translation>
    </message>
    <message>
        <source>样条曲线: 不估计曲线的不确定度</source>
        <translation>spline: the curve&apos;s uncertainty is not estimated</translation>
    </message>
    <message>
        <source>自由度不足 (n - p &lt; 1)</source>
        <translation>too few degrees of freedom (n - p &lt; 1)</translation>
    </message>
    <message>
        <source>拟合病态, 参数不能确定</source>
        <translation>ill-conditioned fit, the parameters are not determined</translation>
    </message>
    <message>
        <source>奇异值分解没有收敛</source>
        <translation>the singular value decomposition did not converge</translation>
    </message>
    <message>
        <source>曲线在此处的斜率为 0</source>
        <translation>the slope of the curve is 0 here</translation>
    </message>
    <message>
        <source>曲线上没有此反应值</source>
        <translation>the curve never reaches this response</translation>
    </message>
    <message>
        <source>计算时出现运算错误</source>
        <translation>an arithmetic error occurred</translation>
    </message>
    <message>
        <source>权重无定义 (反应值为 0)</source>
        <translation>weight undefined (response 0)</translation>
    </message>
    <message>
        <source>没有可用的拟合结果</source>
        <translation>no fitted model</translation>
    </message>
    <message>
        <source>没有测定值</source>
        <translation>no readings</translation>
    </message>
    <message>
        <source>参数在 Logit-log 变换后的坐标中; 未计入 OD0 的不确定度</source>
        <translation>parameters in the logit-log coordinates; OD0&apos;s uncertainty is not included</translation>
    </message>
    <message>
        <source>零浓度</source>
        <translation>zero dose</translation>
    </message>
    <message>
        <source>回算浓度无定义</source>
        <translation>back-calculation undefined</translation>
    </message>
    <message>
        <source>回收率超出范围</source>
        <translation>recovery out of limits</translation>
    </message>
    <message>
        <source>CV超出范围</source>
        <translation>CV out of limits</translation>
    </message>
    <message>
        <source>CV无定义</source>
        <translation>CV undefined</translation>
    </message>
    <message>
        <source>锚点, 参与拟合</source>
        <translation>anchor, fitted</translation>
    </message>
    <message>
        <source>只有一个孔</source>
        <translation>one well only</translation>
    </message>
    <message>
        <source>平均反应值为 0</source>
        <translation>mean response 0</translation>
    </message>
    <message>
        <source>反应值全部相同</source>
        <translation>all responses equal</translation>
    </message>
    <message>
        <source>标准品中不足两个正的浓度</source>
        <translation>fewer than two positive doses among the standards</translation>
    </message>
    <message>
        <source>拟合坐标中的浓度不为正</source>
        <translation>dose not positive in the fitted coordinates</translation>
    </message>
    <message>
        <source>X 变换不能还原</source>
        <translation>the X transform cannot be undone</translation>
    </message>
    <message>
        <source>统计分析</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>样品浓度</source>
        <translation>Sample concentrations</translation>
    </message>
    <message>
        <source>样品</source>
        <translation>Sample</translation>
    </message>
    <message>
        <source>孔位</source>
        <translation>Wells</translation>
    </message>
    <message>
        <source>预测区间</source>
        <translation> pred. interval</translation>
    </message>
    <message>
        <source>  标记</source>
        <translation>  Flags</translation>
    </message>
</context>
<context>
    <name>Tool</name>
    <message>
        <source>标准品只有 %1 个, 少于模型的 %2 个参数</source>
        <translation>%1 standards for the model&apos;s %2 parameters</translation>
    </message>
    <message>
        <source>板号: </source>
        <translation>Plate: </translation>
    </message>
    <message>
        <source>    文件: </source>
        <translation>    File: </translation>
    </message>
    <message>
        <source>拟合失败: </source>
        <translation>Fit failed: </translation>
    </message>
    <message>
        <source>拟合引擎: </source>
        <translation>Engine: </translation>
    </message>
    <message>
        <source>空白孔的均值不是有限的数</source>
        <translation>the mean of the blank wells is not finite</translation>
    </message>
    <message>
        <source>加权拟合时反应值不能为0 (板 %1, 孔 %2)</source>
        <translation>A weighted fit needs responses other than 0 (plate %1, well %2)</translation>
    </message>
    <message>
        <source>合并计算 (各板、各文件中同一供试品的测定)</source>
        <translation>Combination of assays (each test over all plates and files)</translation>
    </message>
    <message>
        <source>没有可以合并的测定</source>
        <translation>No assays to combine</translation>
    </message>
    <message>
        <source>说明: %1 的测定带标记 (%2), 也参加了合并</source>
        <translation>Note: the assay %1 is flagged (%2) and was combined too</translation>
    </message>
    <message>
        <source>剔除离群值后重新拟合 (排除 %1); 以下为重新拟合的结果</source>
        <translation>Refitted without the outliers (%1 excluded); the refit follows</translation>
    </message>
</context>
<context>
    <name>ViewState</name>
    <message>
        <source>回归/拟合(&amp;R)</source>
        <translation>&amp;Regression / fit</translation>
    </message>
    <message>
        <source>数据输入(&amp;R)</source>
        <translation>Data ent&amp;ry</translation>
    </message>
    <message>
        <source>曲线(&amp;R)</source>
        <translation>Cu&amp;rve</translation>
    </message>
    <message>
        <source>Y值  </source>
        <translation>Y  </translation>
    </message>
    <message>
        <source>Y值</source>
        <translation>Y value</translation>
    </message>
    <message>
        <source>X值</source>
        <translation>X value</translation>
    </message>
    <message>
        <source>X值  </source>
        <translation>X  </translation>
    </message>
</context>
<context>
    <name>Workspace</name>
    <message>
        <source>请输入本底</source>
        <translation>Enter value</translation>
    </message>
    <message>
        <source>X (浓度/剂量)</source>
        <translation>X (dose)</translation>
    </message>
    <message>
        <source>Y (反应值)</source>
        <translation>Y (response)</translation>
    </message>
    <message>
        <source>X 值</source>
        <translation>X value</translation>
    </message>
    <message>
        <source>Y 值</source>
        <translation>Y value</translation>
    </message>
</context>
</TS>
