// matrices: the array types, their allocation and copies, and the dense linear solvers.
//
// Arrays start at index 0; every routine takes the index range it works on and touches nothing outside
// it. Output arrays are allocated by the caller and filled in place. No routine checks its ranges
// against the array sizes. Empty ranges (Lb > Ub) do nothing.
#pragma once

#include <cstdint>
#include <vector>

namespace quorvel {

using TVector = std::vector<double>;
using TIntVector = std::vector<std::int32_t>;
using TMatrix = std::vector<TVector>;

inline constexpr int MatrixOk = 0;
inline constexpr int MatrixSingular = -1;

// V gets indices 0..Ub, all 0 (old contents discarded); empty when Ub < 0.
void AllocVector(TVector& V, int Ub);
void AllocIntVector(TIntVector& V, int Ub);
// Rows 0..Ub1 of columns 0..Ub2, all 0; empty when either bound is negative.
void AllocMatrix(TMatrix& A, int Ub1, int Ub2);

// Dest[i] := Src[i] for i = Lb..Ub.
void CopyVectorRange(TVector& Dest, const TVector& Src, int Lb, int Ub);
// Dest[i][j] := Src[i][j] for i = Lb1..Ub1, j = Lb2..Ub2 (both lower bounds first).
void CopyMatrixBlock(TMatrix& Dest, const TMatrix& Src, int Lb1, int Lb2, int Ub1, int Ub2);

// Smallest / largest of V[Lb..Ub]; the first of equal extremes wins. Requires Lb <= Ub.
double VectorMin(const TVector& V, int Lb, int Ub);
double VectorMax(const TVector& V, int Lb, int Ub);

void SwapMatrixRows(int I, int K, TMatrix& A, int Lb, int Ub);
void SwapMatrixCols(int J, int K, TMatrix& A, int Lb, int Ub);

// Solves A X = B over the block Lb..Ub by Gauss-Jordan elimination with full pivoting; Ainv ends as the
// inverse. A and B are read only (unless aliased with Ainv or X). Returns MatrixOk, or MatrixSingular as
// soon as the largest remaining pivot has magnitude below RealEpsilon (absolute threshold); Ainv and X
// are then partly transformed. Ties keep the diagonal element, else the first in row-major order.
int GaussJordanSolve(const TMatrix& A, const TVector& B, int Lb, int Ub, TMatrix& Ainv, TVector& X);

// Golub-Reinsch SVD of the block A[Lb..Ub1][Lb..Ub2]: A = U diag(S) V^T, U overwriting A, S[Lb..Ub2]
// the (unsorted, non-negative) singular values, V[Lb..Ub2][Lb..Ub2] = V. At most 30 sweeps per value.
// Returns 0, or -k when singular value k did not converge (arrays then hold the partial state).
int SingularValueDecompose(TMatrix& A, int Lb, int Ub1, int Ub2, TVector& S, TMatrix& V);
// S[i] := 0 for every S[i] < Tol * VectorMax(S, Lb, Ub); values equal to the threshold stay.
void ZeroSmallSingularValues(TVector& S, int Lb, int Ub, double Tol);
// X[Lb..Ub2] := V diag(1/S) U^T B[Lb..Ub1]; columns with S[j] <= 0 contribute nothing.
void SingularValueSolve(const TMatrix& U, const TVector& S, const TMatrix& V, const TVector& B, int Lb, int Ub1,
                        int Ub2, TVector& X);

}  // namespace quorvel
